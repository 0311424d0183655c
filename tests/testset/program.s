| The synthetic test set's 68000 program. Later tests run it frame by frame,
| so it grows here with them; keep it readable.
|
| Layout (program.ld): vectors at 0, code from 0x400, data the program reads
| from 0x40000. The set enciphers the code below 0x40000 but keeps the vector
| table (read as data) and everything from 0x40000 on plain, as the board does.

        .equ    WorkRam,    0xFF0000
        .equ    StackTop,   0xFFFFF0        | near the top of work RAM
        .equ    LoopCount,  WorkRam + 0x0   | long: turns of the main loop
        .equ    TitleCopy,  WorkRam + 0x4   | long: first bytes of Title, read as data

        .section .vectors,"a"
        .long   StackTop                    | 0: initial SSP
        .long   Reset                       | 1: initial PC
        .rept   22                          | 2-23: errors that must never come
        .long   Halt
        .endr
        .rept   8                           | 24: spurious, 25-31: interrupt autovectors
        .long   Interrupt
        .endr
        .rept   224                         | 32-255: TRAPs and the rest
        .long   Halt
        .endr

        .text
Reset:
        move.w  #0x2700,%sr                 | supervisor, interrupts masked
        lea     StackTop,%sp
        clr.l   LoopCount
        move.l  Title,TitleCopy             | a data read from the plain part
        move.w  #0x2000,%sr                 | let every interrupt level in
MainLoop:
        addq.l  #1,LoopCount
        bra.s   MainLoop

Interrupt:
        rte

Halt:
        bra.s   Halt

        .section .rodata
Title:
        .ascii  "TVTEST SYNTHETIC SET"
        .byte   0
        .even
