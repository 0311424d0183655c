| A fixed instruction mix for the interpreter: moves, ALU, branches, MOVEM,
| work-RAM traffic and DBF loops. Each pass fills a table of squares, copies
| it with MOVEM, folds it into a sum and an xor, stores both and counts the pass.
        .text
        .globl  _start
_start: .long   0x00FFFE00              | initial SSP
        .long   start                   | initial PC
        .org    0x400
start:
        lea     0xFF0000,%a0
        moveq   #0,%d0
        move.w  #255,%d7
fill:   move.w  %d0,%d1
        mulu.w  %d1,%d1
        move.l  %d1,(%a0)+
        addq.w  #1,%d0
        dbf     %d7,fill

        lea     0xFF0000,%a0
        lea     0xFF1000,%a1
        moveq   #31,%d7
copy:   movem.l (%a0)+,%d0-%d3/%a2-%a5
        movem.l %d0-%d3/%a2-%a5,(%a1)
        lea     32(%a1),%a1
        dbf     %d7,copy

        lea     0xFF1000,%a0
        moveq   #0,%d5
        moveq   #0,%d6
        move.w  #255,%d7
fold:   move.l  (%a0)+,%d1
        btst    #0,%d1
        bne.s   odd
        add.l   %d1,%d5
        bra.s   next
odd:    eor.l   %d1,%d6
        ror.l   #3,%d6
next:   dbf     %d7,fold

        bsr.s   finish
        bra     start

finish: move.l  %d5,0xFF2000
        move.l  %d6,0xFF2004
        addq.l  #1,0xFF2008
        rts
