| 32-bit multiply and divide for the C code: the compiler calls these for
| every 32-bit *, / and %. Debian's libgcc copies use 68020 instructions, so
| the program brings its own. Arguments on the stack, result in D0; D0-D1 and
| A0-A1 are the caller's to lose, D2 is kept.

        .text
        .globl  __mulsi3, __udivsi3, __umodsi3, __divsi3, __modsi3

| The low 32 bits of a * b from three 16-bit products.
__mulsi3:
        move.w  4(%sp),%d0                  | a high
        mulu.w  10(%sp),%d0                 | x b low
        move.w  8(%sp),%d1                  | b high
        mulu.w  6(%sp),%d1                  | x a low
        add.w   %d1,%d0
        swap    %d0
        clr.w   %d0
        move.w  6(%sp),%d1
        mulu.w  10(%sp),%d1                 | a low x b low
        add.l   %d1,%d0
        rts

__udivsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   UnsignedDivide
        move.l  (%sp)+,%d2
        rts

__umodsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   UnsignedDivide
        move.l  %d1,%d0
        move.l  (%sp)+,%d2
        rts

__divsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   SignedDivide
        move.l  (%sp)+,%d2
        rts

__modsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   SignedDivide
        move.l  %d1,%d0
        move.l  (%sp)+,%d2
        rts

| D0 / D1 on magnitudes; the quotient takes the sign of D0 ^ D1, the
| remainder that of D0 (C's truncation toward zero).
SignedDivide:
        move.l  %d0,-(%sp)                  | the dividend's sign, for the remainder
        move.l  %d0,%d2
        eor.l   %d1,%d2
        move.l  %d2,-(%sp)                  | the quotient's sign
        tst.l   %d0
        bpl.s   1f
        neg.l   %d0
1:      tst.l   %d1
        bpl.s   2f
        neg.l   %d1
2:      bsr.s   UnsignedDivide
        tst.l   (%sp)+
        bpl.s   3f
        neg.l   %d0
3:      tst.l   (%sp)+
        bpl.s   4f
        neg.l   %d1
4:      rts

| D0 / D1 unsigned, one quotient bit a step: D0 = quotient, D1 = remainder.
| Uses D2 and A0. A divisor of 0 gives an all-ones quotient.
UnsignedDivide:
        movea.l %d1,%a0
        moveq   #0,%d2
        moveq   #31,%d1
1:      add.l   %d0,%d0                     | the dividend's top bit into X
        addx.l  %d2,%d2                     | and into the remainder
        bcs.s   2f                          | past 32 bits: surely above the divisor
        cmp.l   %a0,%d2
        bcs.s   3f
2:      sub.l   %a0,%d2
        addq.l  #1,%d0
3:      dbra    %d1,1b
        move.l  %d2,%d1
        rts
