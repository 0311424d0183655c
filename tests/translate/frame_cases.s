| Fixtures of the routine frame, control flow and cycle accounting of
| translated code. Each case starts at a label the tests name; the labels
| called entry_* are routine entries (the build writes them to the entries
| file the translation takes). Work RAM holds the stack.

        .equ    Io,          0x600000       | logged by the test bus, no wait states
        .equ    IoWaited,    0x400000       | logged, waited

        .text
vectors:
        .long   0xFFFF00                    | initial SSP
        .long   entry_idle                  | initial PC
        .long   0                           | bus error
        .long   entry_trapped               | address error
        .long   entry_trapped               | illegal instruction
        .fill   0x28 - 0x14, 1, 0
        .long   entry_trapped               | line 1010
        .long   entry_trapped               | line 1111
        .fill   0x100 - 0x30, 1, 0

| Entered at the deadline at a block start reached by fall-through.
entry_fall:
        nop
        nop
fallHead:
        nop
        dbf     %d0,fallHead
idle:   bra.s   idle
entry_idle:
        bra.s   entry_idle

| A shared block: fromLow (lower entry) owns sharedRet; entry_otherReturn's
| BSR returns there, so its call leaves, and the RTS of the callee brings the
| run loop to the other routine's block.
entry_low:
        nop
        bra.s   sharedRet
entry_otherReturn:
        bsr.s   subroutine
sharedRet:
        nop
        bra.s   sharedRet

subroutine:
        nop
entry_subroutineRts:                        | reached by JSR 2(A3) too
        rts

| Recursion: D0.W + 1 nested calls of recurse.
entry_recursion:
        bsr.s   recurse
        bra.s   idle
recurse:
        dbf     %d0,deeper
        rts
deeper:
        bsr.s   recurse
        move.w  %d0,Io
        rts

| A one-instruction stub: STOP has no translation.
entry_stub:
        stop    #0x2700

| The worked example of the cycle accounting.
entry_worked:
        addq.w  #1,8(%a6)
        tst.b   3(%a0)
        beq.s   workedTaken
        move.w  %d0,(%a1)+
        rts
workedTaken:
        bra.s   workedTaken

| Loops, Scc and the branch forms with their cycles: D1 counts, D2 and D3
| steer the conditions.
entry_loops:
        moveq   #5,%d1
loopsOuter:
        tst.w   %d2
        seq     %d4
        sne     Io+0x10
        sgt     (%a2)+
        dbf     %d1,loopsOuter
        cmp.w   %d2,%d3
        bhi.s   loopsHigh
        blt.w   loopsLow
        jmp     loopsEnd
loopsHigh:
        addq.w  #1,%d2
        bra.w   loopsOuter
loopsLow:
        subq.w  #1,%d2
        jmp     loopsOuter(%pc)
loopsEnd:
        bsr.w   subroutine
        jsr     subroutine
        jsr     subroutine(%pc)
        lea     subroutine,%a3
        jsr     (%a3)
        jsr     2(%a3)
        bra.w   entry_loops

| A routine with a block below its entry, entered there by the run loop too.
belowBlock:
        nop
        bra.w   entry_above
entry_above:
        bmi.s   belowBlock
        rts

| A computed jump through a table of offsets, and a return address kept in a
| register.
entry_table:
        move.w  Io,%d0
        andi.w  #6,%d0
        move.w  table(%pc,%d0.w),%d0
        jmp     table(%pc,%d0.w)
table:
        .word   tableA - table, tableB - table, tableC - table, tableA - table
tableA: nop
        bra.s   entry_table
tableB: lea     entry_table,%a4
        bra.s   viaRegister
tableC: nop
        bra.s   tableA
viaRegister:
        nop
        jmp     (%a4)

| A jump to one past a block start: no routine starts at an odd address, so
| what follows is the interpreter's in every executor, up to the exception
| that ends in entry_trapped.
entry_oddJump:
        lea     entry_idle+1,%a4
        jmp     (%a4)
entry_trapped:
        bra.s   entry_trapped

| A computed call whose callee goes back to the run loop in its middle (a
| status register write takes effect there): the caller must not go on.
entry_computedCall:
        lea     entry_leavesMidway,%a3
        jsr     (%a3)
        addq.w  #1,%d5
        bra.s   entry_computedCall
entry_leavesMidway:
        addq.w  #1,%d6
        move.w  #0x2700,%sr
        addq.w  #1,%d7
        rts

| Computed calls nested D0.W + 1 deep: each level calls the next through A3.
entry_computedNesting:
        lea     entry_computedNest,%a3
        jsr     (%a3)
        bra.w   idle
entry_computedNest:
        dbf     %d0,computedDeeper
        rts
computedDeeper:
        jsr     (%a3)
        move.w  %d0,Io
        rts

| N and Z that a block start holds carried: each is set, read by nobody
| before it is set again past the start, and differs from what the flag
| bytes held; a slice that ends at the start shows it. carriedP reads N and
| goes on to carriedS, which takes N exact from it; the ADDX of a zero result
| keeps the Z it read.
entry_carried:
        moveq   #-1,%d5
carriedTop:
        move.w  %d5,%d6                     | N = 1, Z = 0: carried at carriedA
        bra.w   carriedA
carriedA:
        moveq   #1,%d6                      | N = 0 read by the BMI: exact, carried Z
        bra.w   carriedP
carriedP:
        bpl.s   carriedS                    | always taken
        bra.s   carriedTop
carriedS:
        moveq   #0,%d4
        add.w   %d4,%d4                     | X = 0
        moveq   #1,%d3                      | Z = 0, read by the ADDX
        addx.w  %d4,%d4                     | zero: Z stays 0, carried at carriedB
        bra.w   carriedB
carriedB:
        clr.w   %d2                         | Z = 1, carried at carriedC
        bra.w   carriedC
carriedC:
        tst.w   %d7
        bra.s   carriedTop

| ADD.L then ADDX.L, the ADD's flags read by the ADDX alone: a 64-bit shift
| of D2:D0 and a 64-bit add into D5:D3, the low halves carrying into the high
| ones or not. The shift's results are zero in the low half only, the high
| half only, then in both, and overflow once; its Z is read at once. The
| add's flags all reach the block start after it unread.
entry_addPair:
        moveq   #1,%d0
        moveq   #0,%d2
        move.l  #0x9E3779B9,%d1
        move.l  #0x7FFFFFFF,%d4
        moveq   #0,%d3
        moveq   #0,%d5
        moveq   #69,%d7
addPairTop:
        add.l   %d0,%d0
        addx.l  %d2,%d2
        seq     %d6                         | Z of both halves
        add.l   %d1,%d3
        addx.l  %d4,%d5
        bra.w   addPairNext
addPairNext:
        dbf     %d7,addPairTop
        bra.s   entry_addPair

| ADD.L then ADDX.L, each register added to itself: a division's shift of
| its remainder, the carry out taken by BCS to a block start where every other
| flag comes in unread, V also read at once where there was no carry. The high
| half's top two bits go through all four pairs, so the sign changes (V) with
| and without a carry out.
entry_doubling:
        move.l  #0x6D2B79F5,%d0
        move.l  #0x9E3779B9,%d2
        moveq   #47,%d7
doublingTop:
        add.l   %d0,%d0
        addx.l  %d2,%d2
        bcs.s   doublingCarry
        bvs.s   doublingOver
        addq.w  #1,%d5
        bra.s   doublingNext
doublingOver:
        addq.w  #2,%d5
        bra.s   doublingNext
doublingCarry:
        bvc.s   doublingNext
        addq.w  #3,%d5
doublingNext:
        dbf     %d7,doublingTop
        bra.s   entry_doubling

| C and V that only the deadline tests after their setter show. A compare's
| BCC goes to a DBF that counts down one of the compare's registers: V of
| 0x80000000 - 1 is set, of 0x80000000 - 0 clear, so the V a slice ending
| on the way back shows is the compare's before the count. A compare of
| other registers whose BCC goes to a DBF of its own, its V shown at that
| DBF's tests; a MOVE's C and V past a LEA, falling into a loop's start.
entry_owed:
        moveq   #3,%d1
owedTop:
        move.l  #0x80000000,%d2
        cmp.l   %d1,%d2
        bcc.s   owedCount
        addq.w  #1,%d5
owedCount:
        dbf     %d1,owedTop
        moveq   #2,%d7
        move.l  #0x7FFFFFFF,%d3
owedOther:
        cmp.l   %d2,%d3
        bcs.s   owedOtherCount
        addq.w  #1,%d5
owedOtherCount:
        dbf     %d7,owedOther
        move.w  %d5,%d4
        lea     2(%a0),%a0
owedMoved:
        addq.w  #1,%d4
        bvc.s   entry_owed
        bra.s   owedMoved

| Computed calls through A3 whose target changes from call to call: three
| small routines, which may run in the caller. inPlaceSkip returns past the
| instruction after the call, into another routine; inPlaceSum loops, so a
| slice's deadline falls at its block starts, with N and Z of its MOVEQ
| reaching its loop's start unread; inPlaceOn calls inPlaceSkip, which does
| not come back: it returns past the call of inPlaceSum after it, to that
| call's return point.
entry_inPlace:
        moveq   #0,%d1
inPlaceTop:
        lea     entry_inPlaceSum,%a3
        move.w  %d1,%d0
        andi.w  #3,%d0
        beq.s   inPlaceCall
        lea     entry_inPlaceSkip,%a3
        subq.w  #1,%d0
        beq.s   inPlaceCall
        lea     entry_inPlaceOn,%a3
inPlaceCall:
        move.l  %d1,-(%sp)
        jsr     (%a3)
        addq.w  #1,%d5                      | skipped by inPlaceSkip
entry_inPlacePast:
        addq.l  #4,%sp
        move.w  %d2,Io
        addq.w  #1,%d1
        bra.s   inPlaceTop
entry_inPlaceSum:
        move.l  4(%sp),%d0
        moveq   #-3,%d3
inPlaceSumLoop:
        add.l   %d0,%d2
        addq.w  #1,%d3
        bne.s   inPlaceSumLoop
        rts
entry_inPlaceSkip:
        addq.l  #2,(%sp)
        subq.l  #1,%d2
        rts
entry_inPlaceOn:
        bsr.s   entry_inPlaceSkip           | does not come back
        bsr.s   entry_inPlaceSum            | skipped
        rts

| Returns into small routines run in place: the return points of the calls to
| backInner and backOuter are routines of their own (entry_backHere,
| entry_backAfter), so backInner's RTS may run entry_backHere's code and its
| RTS entry_backAfter's. For odd D1 backInner returns elsewhere. backInner
| loops, so a slice's deadline can end inside it or inside what follows.
entry_backInPlace:
        moveq   #0,%d1
backLoop:
        bsr.s   backMiddle
        addq.w  #1,%d1
        bra.s   backLoop
backMiddle:
        bsr.s   backOuter
entry_backAfter:
        add.l   %d2,%d4
        rts
backOuter:
        move.l  %d1,-(%sp)
        bsr.s   backInner
entry_backHere:
        addq.l  #4,%sp
        addq.l  #1,%d2
        rts
backInner:
        moveq   #-2,%d3
backInnerLoop:
        add.l   4(%sp),%d2
        addq.w  #1,%d3
        bne.s   backInnerLoop
        btst    #0,%d1
        beq.s   backInnerDone
        move.l  #backElsewhere,(%sp)
backInnerDone:
        rts
backElsewhere:
        addq.l  #4,%sp
        move.w  %d2,Io
        rts

| A callee that returns into the middle of a block, past the instruction after
| its call: a slice whose deadline passes inside the callee ends at the next
| block start, the rest of that block run as Blocks runs it.
entry_midBlock:
        bsr.s   midSkip
        addq.w  #1,%d5                      | skipped
        addq.w  #1,%d6                      | the callee returns here
        bra.s   entry_midBlock
midSkip:
        addq.l  #2,(%sp)
        rts

| Calls whose return points are routines of their own (entry_leaveBack,
| entry_leaveBackJsr), so each call leaves; their small callee may run in the
| caller. The callee loops, so a slice's deadline can end inside it; for odd
| D1 it returns elsewhere, past the return point; for D1 a multiple of 4 the
| call is a JSR.
entry_leaveInPlace:
        moveq   #0,%d1
leaveLoop:
        move.l  %d1,-(%sp)
        move.w  %d1,%d0
        andi.w  #3,%d0
        beq.s   leaveByJsr
        bsr.s   leaveCallee
entry_leaveBack:
        addq.l  #4,%sp
        add.l   %d2,%d4
        addq.w  #1,%d1
        bra.s   leaveLoop
leaveByJsr:
        jsr     leaveCallee
entry_leaveBackJsr:
        bra.s   entry_leaveBack
leaveCallee:
        moveq   #-3,%d3
leaveCalleeLoop:
        add.l   4(%sp),%d2
        addq.w  #1,%d3
        bne.s   leaveCalleeLoop
        btst    #0,%d1
        beq.s   leaveCalleeDone
        move.l  #leaveElsewhere,(%sp)
leaveCalleeDone:
        rts
leaveElsewhere:
        addq.l  #4,%sp
        move.w  %d2,Io
        addq.w  #1,%d1
        bra.s   leaveLoop
