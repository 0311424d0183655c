| A 68000 program that sets up a whole scene through the board's memory map:
| palette, the three tile maps, the row-scroll table, scroll and control
| registers and an object list. Then it raises a flag and waits.

        .equ    WorkRam,     0xFF0000
        .equ    StackTop,    0xFFFFF0
        .equ    SceneDone,   WorkRam + 0x100   | word: 1 once the scene is written
        .equ    VideoRam,    0x900000
        .equ    Map1,        0x900000
        .equ    Map2,        0x904000
        .equ    Map3,        0x908000
        .equ    RowScroll,   0x910000
        .equ    PaletteSrc,  0x920000
        .equ    ObjectRam,   0x700000
        .equ    RegsA,       0x800100
        .equ    RegsB,       0x800140
        .equ    Outputs,     0x400000

        .text
        .long   StackTop                | initial SSP
        .long   Reset                   | initial PC
        .rept   254
        .long   Halt
        .endr

        .global _start
_start:
Reset:
        move.w  #0x2700,%sr
        lea     StackTop,%sp
        clr.w   SceneDone

| Palette: six pages of 512 colour words at 0x920000. Each palette of 16 has
| its own hue, and the pen sets the brightness; the backdrop (index 0xBFF) is
| dark blue.
        lea     PaletteSrc,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1                 | hue from the palette number
        lsr.w   #4,%d1
        mulu.w  #0x0127,%d1
        andi.w  #0x0FFF,%d1
        ori.w   #0x0111,%d1
        move.w  %d0,%d2                 | brightness from the pen
        andi.w  #0x000F,%d2
        ror.w   #4,%d2
        or.w    %d2,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #3072,%d0
        bne.s   1b
        move.w  #0xF113,PaletteSrc + 2 * 0xBFF
        move.w  #0x003F,RegsB + 0x30    | 0x800170: convert all six pages
        move.w  #0x9200,RegsA + 0x0A    | 0x80010A: the upload starts here

| Maps: entry e gets code (e AND mask) + first and attribute (e >> 4) AND
| 0x7F, so colours and flips change across the map.
        lea     Map1,%a0
        move.w  #0x003F,%d2
        move.w  #0x0000,%d3
        bsr     FillMap
        lea     Map2,%a0
        move.w  #0x001F,%d2
        move.w  #0x0020,%d3
        bsr     FillMap
        lea     Map3,%a0
        move.w  #0x0007,%d2
        move.w  #0x0080,%d3
        bsr     FillMap

| Row scroll: a sawtooth of 64 pixels.
        lea     RowScroll,%a0
        moveq   #0,%d0
2:      move.w  %d0,%d1
        mulu.w  #3,%d1
        andi.w  #0x3F,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #1024,%d0
        bne.s   2b

| Registers: map bases, row-scroll base, scrolls, controls.
        move.w  #0x9000,RegsA + 0x02
        move.w  #0x9040,RegsA + 0x04
        move.w  #0x9080,RegsA + 0x06
        move.w  #0x9100,RegsA + 0x08
        move.w  #13,RegsA + 0x0C        | layer 1 X, Y
        move.w  #5,RegsA + 0x0E
        move.w  #100,RegsA + 0x10       | layer 2 X, Y
        move.w  #7,RegsA + 0x12
        move.w  #300,RegsA + 0x14       | layer 3 X, Y
        move.w  #9,RegsA + 0x16
        move.w  #0x0010,RegsA + 0x20    | row-scroll start
        move.w  #0x000D,RegsA + 0x22    | layers 2 and 3 on, row scroll on
        move.w  #0x390E,RegsB + 0x26    | objects field, then layers 1, 2, 3; all enabled
        move.w  #0x2460,Outputs + 0x04  | priorities of layers 1, 2, 3: 6, 4, 2
        move.w  #0x0020,Outputs + 0x08  | object X offset
        move.w  #0x0008,Outputs + 0x0A  | object Y offset

| Objects: 64 entries of varied size, place, colour, flips and priority.
        lea     ObjectRam,%a0
        moveq   #0,%d0
3:      move.w  %d0,%d1                 | word 0: priority (n AND 7) << 13, X
        mulu.w  #37,%d1
        andi.w  #0x01FF,%d1
        move.w  %d0,%d2
        andi.w  #7,%d2
        lsl.w   #8,%d2
        lsl.w   #5,%d2
        or.w    %d2,%d1
        addi.w  #0x0010,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                 | word 1: Y
        mulu.w  #53,%d1
        andi.w  #0x00FF,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                 | word 2: code
        andi.w  #0x000F,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                 | word 3: size, flips, colour
        andi.w  #0x0001,%d1
        lsl.w   #8,%d1
        move.w  %d0,%d2
        andi.w  #0x0002,%d2
        lsl.w   #8,%d2
        lsl.w   #3,%d2
        or.w    %d2,%d1
        move.w  %d0,%d2
        andi.w  #0x007F,%d2
        or.w    %d2,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #64,%d0
        bne.s   3b
        move.w  #0,(%a0)+               | end of the list
        move.w  #0x8000,(%a0)+

        move.w  #1,SceneDone
Idle:   bra.s   Idle

| a0: map, d2: code mask, d3: first code.
FillMap:
        moveq   #0,%d0
1:      move.w  %d0,%d1
        and.w   %d2,%d1
        add.w   %d3,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1
        lsr.w   #4,%d1
        andi.w  #0x007F,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #4096,%d0
        bne.s   1b
        rts

Halt:   bra.s   Halt
