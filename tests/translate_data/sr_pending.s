| MOVE #$2600,SR then MOVE #$2000,SR with a level-2 interrupt pending: only
| the second lets it in, before the block that follows it runs. The handler
| records its frame's return address and how far the program had got.
        .text
        .long   0xFFF000, Start
        .org    0x68
        .long   Level2
        .org    0x400
Start:
        moveq   #1,%d0
        move.w  #0x2600,%sr
After2600:
        moveq   #2,%d0
        move.w  #0x2000,%sr
After2000:
        moveq   #3,%d0
Halt:   bra.s   Halt
Level2: move.l  2(%sp),0xFF0000
        move.l  %d0,0xFF0004
        rte
