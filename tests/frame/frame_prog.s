| The program of the run-loop and timing tests: an idle loop woken by
| interrupts (so each is taken on the cycle it is raised), two overlapping
| stretches that hand-written routines cover,
| and subroutines for hooks and rewrites.
        .text
        .globl  _start
_start:
        .long   0x00FF8000              | supervisor stack in work RAM
        .long   start
        .org    0x68
        .long   vblank                  | level 2
        .org    0x70
        .long   raster                  | level 4
        .org    0x78
        .long   both                    | level 6
        .long   nmi                     | level 7

        .org    0x400
start:  move.w  #0x2000,%sr
idle:   stop    #0x2000
        addq.l  #1,0xFF0000             | wake-ups
        bra.s   idle

vblank: addq.l  #1,0xFF0004
        rte
raster: addq.l  #1,0xFF0008
        rte
both:   addq.l  #1,0xFF000C
        rte
nmi:    move.l  2(%sp),0xFF0100         | where the interrupt was taken
        addq.l  #1,0xFF0104
        rte

| R1 holds [ovA, ovC), R2 holds [ovB, ovD); ovD on is nobody's.
ovA:    moveq   #0,%d0
        addq.l  #1,%d0
ovB:    addq.l  #1,%d0
        addq.l  #1,%d0
ovC:    addq.l  #1,%d0
        addq.l  #1,%d0
ovD:    addq.l  #1,%d1
ovPark: bra.s   ovPark

| A loop that calls a subroutine: R3 holds the loop, R4 the subroutine.
loop:   addq.l  #1,%d0
        bsr.s   twice
loopBack:
        add.l   %d1,%d2
        cmp.l   #1000,%d0
        bne.s   loop
loopEnd:
        bra.s   loopEnd
twice: move.l  %d0,%d1
        add.l   %d1,%d1
        move.w  %d1,0xFF0200
        rts
twiceEnd:

| A computed jump, and a subroutine for a rewrite that waits.
jumper: lea     jumpTo,%a0
        jmp     (%a0)
        nop
jumpTo: bsr.s   waiter
waitBack:
        addq.l  #1,%d3
        bra.s   waitBack
waiter: rts
