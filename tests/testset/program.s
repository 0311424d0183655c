| The synthetic test set's 68000 program. Later tests run it frame by frame,
| so it grows here with them; keep it readable.
|
| Layout (program.ld): vectors at 0, code from 0x400, data the program reads
| from 0x40000. The set enciphers the code below 0x40000 but keeps the vector
| table (read as data) and everything from 0x40000 on plain, as the board does.
| So tables live in .rodata: code below 0x40000 is never read as data.
|
| What it does: at reset it draws one scene through the memory map
| (palette, three tile maps, row scroll, objects, video registers), then
| counts frames: the VBLANK interrupt raises a flag, the main loop waits for
| it and counts. The scene's graphics are the set's own (make_testset).
| Each frame then runs the C jobs of workload.c (sort, CRC, a state machine,
| 32-bit multiply and divide, the first eight objects moving) and the
| routines below that only hand-written code has (Oddities).
| It also runs the sound program: starts the Z80, answers its handshake and
| posts a sound command every eighth frame (SoundHost).

| --- the board ---
        .equ    WorkRam,     0xFF0000
        .equ    StackTop,    0xFFFFF0       | near the top of work RAM
        .equ    VideoRam,    0x900000
        .equ    Map1,        0x900000       | tile maps: 4,096 entries of code, attribute
        .equ    Map2,        0x904000
        .equ    Map3,        0x908000
        .equ    RowScroll,   0x910000       | 1,024 words
        .equ    PaletteSrc,  0x920000       | six pages of 512 colour words
        .equ    ObjectRam,   0x700000
        .equ    RegsA,       0x800100
        .equ    RegsB,       0x800140
        .equ    Outputs,     0x400000
        .equ    PalettePages, RegsB + 0x30  | which pages an upload converts
        .equ    PaletteUpload, RegsA + 0x0A | writing the source's base starts the upload
        .equ    Z80Control,  0x804040       | low byte bit 3: the Z80 runs
        .equ    SharedRam,   0x618001       | Z80 0xC000 + n is the odd byte at SharedRam + 2n
        .equ    SoundSlotLast, SharedRam + 2 * 0x00F
        .equ    SoundMark,   SharedRam + 2 * 0xFFD  | 0x88: the slot is offered
        .equ    SoundHandshake, SharedRam + 2 * 0xFFF

| --- work RAM ---
        .equ    FrameCount,  WorkRam + 0x0  | long: VBLANKs the main loop has seen
        .equ    VblankFlag,  WorkRam + 0x4  | byte: set by the interrupt, cleared by the main loop
        .equ    OddSum,      WorkRam + 0x8  | long: what Oddities computed
        .equ    OddCount,    WorkRam + 0xC  | long: how often it ran
        .equ    SoundPosted, WorkRam + 0x10 | byte: a command was posted once
        .equ    InputSum,    WorkRam + 0x12 | word: every pressed input bit of every frame, added up
        .equ    SystemIn,    WorkRam + 0x14 | word: coins, Starts and switches as the last VBLANK saw them
        .equ    World,       WorkRam + 0x100 | the C jobs' state (workload.h)
        .equ    Inputs,      0x804000       | the players' directions and punches, pressed = 0
        .equ    SystemInputs, 0x804020      | coins, Starts, test and service switches, pressed = 0

        .section .vectors,"a"
        .long   StackTop                    | 0: initial SSP
        .long   Reset                       | 1: initial PC
        .rept   22                          | 2-23: errors that must never come
        .long   Halt
        .endr
        .long   Halt                        | 24: spurious
        .long   Ignore                      | 25: level 1, not wired
        .long   Vblank                      | 26: level 2, VBLANK
        .long   Ignore                      | 27: level 3, not wired
        .long   Ignore                      | 28: level 4, raster (not armed)
        .long   Ignore                      | 29: level 5, not wired
        .long   Vblank                      | 30: level 6, VBLANK and raster at once
        .long   Ignore                      | 31: level 7, not wired
        .rept   224                         | 32-255: TRAPs and the rest
        .long   Halt
        .endr

        .text
Reset:
        move.w  #0x2700,%sr                 | supervisor, interrupts masked
        lea     StackTop,%sp
        clr.l   FrameCount
        clr.b   VblankFlag
        bsr     InitPalette
        bsr     InitTileMaps
        bsr     InitRowScroll
        bsr     InitObjects
        lea     VideoSetup,%a0
        bsr     WriteRegisters
        clr.l   OddSum
        clr.l   OddCount
        clr.b   SoundPosted
        move.b  #0x08,Z80Control + 1        | start the Z80
        move.l  #0x1234567,-(%sp)
        pea     World
        jsr     WorldInit
        addq.l  #8,%sp
        move.w  #0x2000,%sr                 | let every interrupt level in

MainLoop:
        bsr.s   WaitVblank
        addq.l  #1,FrameCount
        pea     ObjectRam
        pea     World
        jsr     FrameWork
        addq.l  #8,%sp
        bsr     Oddities
        bsr     SoundHost
        bsr     FollowInputs
        bra.s   MainLoop

| The players' inputs leave their mark, so runs with other inputs differ:
| the pressed bits add up in InputSum, whose low bits scroll layer 1. With
| nothing pressed the scene stays as it was set up.
FollowInputs:
        move.w  Inputs,%d0
        not.w   %d0
        andi.w  #0x7F7F,%d0
        add.w   %d0,InputSum
        move.w  InputSum,%d0
        andi.w  #0x003F,%d0
        addi.w  #13,%d0
        move.w  %d0,RegsA + 0x0C
        rts

WaitVblank:
        tst.b   VblankFlag
        beq.s   WaitVblank
        clr.b   VblankFlag
        rts

| --- interrupts: taking one acknowledges both VBLANK and raster ---
Vblank:
        move.w  SystemInputs,SystemIn      | once a frame, however long the main loop takes
        move.b  #1,VblankFlag
Ignore:
        rte

Halt:
        bra.s   Halt

| --- video set-up ---

| Six pages: each palette of 16 has its own hue and the pen sets the
| brightness; the backdrop (index 0xBFF) is dark blue. Then all six pages
| are uploaded.
InitPalette:
        lea     PaletteSrc,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1                     | hue from the palette number
        lsr.w   #4,%d1
        mulu.w  #0x0127,%d1
        andi.w  #0x0FFF,%d1
        ori.w   #0x0111,%d1
        move.w  %d0,%d2                     | brightness from the pen
        andi.w  #0x000F,%d2
        ror.w   #4,%d2
        or.w    %d2,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #3072,%d0
        bne.s   1b
        move.w  #0xF113,PaletteSrc + 2 * 0xBFF
        move.w  #0x003F,PalettePages
        move.w  #PaletteSrc >> 8,PaletteUpload
        rts

| The three maps from MapSetup: entry e gets code (e AND mask) + first and
| attribute (e >> 4) AND 0x7F, so colours and flips change across the map.
InitTileMaps:
        lea     MapSetup,%a1
1:      move.l  (%a1)+,%d0                  | map address, 0 ends the table
        beq.s   3f
        movea.l %d0,%a0
        move.w  (%a1)+,%d2                  | code mask
        move.w  (%a1)+,%d3                  | first code
        moveq   #0,%d0
2:      move.w  %d0,%d1
        and.w   %d2,%d1
        add.w   %d3,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1
        lsr.w   #4,%d1
        andi.w  #0x007F,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #4096,%d0
        bne.s   2b
        bra.s   1b
3:      rts

| A sawtooth of 64 pixels, one pixel every second row, so the layer it
| moves leans instead of breaking up.
InitRowScroll:
        lea     RowScroll,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1
        lsr.w   #1,%d1
        andi.w  #0x3F,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #1024,%d0
        bne.s   1b
        rts

| 64 objects of varied size, place, colour, flips and priority, then the
| list's end.
InitObjects:
        lea     ObjectRam,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1                     | word 0: priority (n AND 7) << 13, X
        mulu.w  #37,%d1
        andi.w  #0x01FF,%d1
        move.w  %d0,%d2
        andi.w  #7,%d2
        lsl.w   #8,%d2
        lsl.w   #5,%d2
        or.w    %d2,%d1
        addi.w  #0x0010,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                     | word 1: Y
        mulu.w  #53,%d1
        andi.w  #0x00FF,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                     | word 2: code
        andi.w  #0x000F,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1                     | word 3: size, flips, colour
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
        bne.s   1b
        move.w  #0,(%a0)+                   | end of the list
        move.w  #0x8000,(%a0)+
        rts

| a0: a table of (long address, word value) pairs ended by address 0.
WriteRegisters:
1:      move.l  (%a0)+,%d0
        beq.s   2f
        movea.l %d0,%a1
        move.w  (%a0)+,(%a1)
        bra.s   1b
2:      rts

| --- sound: the handshake, then a command every eighth frame once the Z80
| took the last one (it writes 0xFF to the slot's last byte). Byte 15 goes
| last: it makes the slot hold a command. ---
SoundHost:
        cmp.b   #0x77,SoundHandshake
        bne.s   1f
        move.b  #0xFF,SoundHandshake
1:      move.l  FrameCount,%d0
        moveq   #7,%d1
        and.l   %d0,%d1
        bne.s   9f
        tst.b   SoundPosted
        beq.s   2f
        cmp.b   #0xFF,SoundSlotLast
        bne.s   9f
2:      lsr.l   #3,%d0
        lea     SharedRam,%a0
        move.l  %d0,%d1
        lsr.b   #2,%d1
        add.b   %d0,%d1
        move.b  %d1,(%a0)                   | byte 0: the command
        move.b  %d0,2(%a0)                  | byte 1: the channel
        mulu.w  #7,%d0
        move.b  %d0,4(%a0)                  | bytes 2 and 3: operands
        lsr.w   #1,%d0
        move.b  %d0,6(%a0)
        clr.b   30(%a0)                     | byte 15
        move.b  #0x88,SoundMark
        st      SoundPosted
9:      rts

| --- what a compiler never writes, run once a frame; D2 collects results ---
Oddities:
        moveq   #0,%d2
        moveq   #3,%d6
1:      move.w  %d6,%d0
        bsr.s   OffsetJump
        dbra    %d6,1b                      | a DBRA loop around a call
        bsr.s   MultiEntryA
        bsr.s   MultiEntryB
        bsr.s   MultiEntryC
        bsr.s   CallIntoNext
        bsr.s   NextRoutine
        lea     2f(%pc),%a5                 | the return address, kept in a register
        bra.s   RegisterReturn
2:      moveq   #9,%d1
        moveq   #0,%d0
3:      addq.w  #1,%d0
        cmpi.w  #5,%d0
        dbeq    %d1,3b                      | ends on d0 = 5, before the count runs out
        add.w   %d1,%d2
        add.l   %d2,OddSum
        addq.l  #1,OddCount
        rts

| d0 = 0-3: a jump through a table of offsets from the table itself.
OffsetJump:
        add.w   %d0,%d0
        move.w  4f(%pc,%d0.w),%d0
        jmp     4f(%pc,%d0.w)
4:      .word   5f-4b, 6f-4b, 7f-4b, 8f-4b
5:      addq.l  #1,%d2
        rts
6:      addq.l  #3,%d2
        rts
7:      lsl.l   #1,%d2
        rts
8:      eori.w  #0x55,%d2
        rts

| One routine entered at three places; the tail they share lies below
| the entries, so they branch back up into it.
MultiTail:
        add.l   %d1,%d2
        rol.l   #3,%d2
        rts
MultiEntryA:
        moveq   #5,%d1
        bra.s   MultiTail
MultiEntryB:
        moveq   #7,%d1
        addq.l  #1,%d2
MultiEntryC:
        add.l   %d1,%d1
        bra.s   MultiTail

| The call's return address is the first instruction of another routine.
CallIntoNext:
        moveq   #2,%d1
        bsr.s   Doubler
NextRoutine:
        add.l   %d1,%d2
        rts
Doubler:
        add.l   %d1,%d1
        rts

| Start-up style: no stack, the return address comes in A5.
RegisterReturn:
        moveq   #6,%d1
1:      add.l   %d1,%d2
        dbf     %d1,1b
        jmp     (%a5)

        .section .rodata
| Map address, code mask, first code (the set's tiles for each layer).
MapSetup:
        .long   Map1
        .word   0x003F, 0x0000
        .long   Map2
        .word   0x001F, 0x0020
        .long   Map3
        .word   0x0007, 0x0080
        .long   0

VideoSetup:
        .long   RegsA + 0x02                | map bases
        .word   Map1 >> 8
        .long   RegsA + 0x04
        .word   Map2 >> 8
        .long   RegsA + 0x06
        .word   Map3 >> 8
        .long   RegsA + 0x08                | row-scroll base
        .word   RowScroll >> 8
        .long   RegsA + 0x0C                | layer 1 X, Y
        .word   13
        .long   RegsA + 0x0E
        .word   5
        .long   RegsA + 0x10                | layer 2 X, Y
        .word   100
        .long   RegsA + 0x12
        .word   7
        .long   RegsA + 0x14                | layer 3 X, Y
        .word   300
        .long   RegsA + 0x16
        .word   9
        .long   RegsA + 0x20                | row-scroll start
        .word   0x0010
        .long   RegsA + 0x22                | layers 2 and 3 on, row scroll on
        .word   0x000D
        .long   RegsB + 0x26                | objects field, then layers 1, 2, 3; all enabled
        .word   0x390E
        .long   Outputs + 0x04              | priorities of layers 1, 2, 3: 6, 4, 2
        .word   0x2460
        .long   Outputs + 0x08              | object X offset
        .word   0x0020
        .long   Outputs + 0x0A              | object Y offset
        .word   0x0008
        .long   0
