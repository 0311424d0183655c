| A busy load for measuring the executors: the synthetic program's C jobs
| over and over, with no frame to wait for and no interrupt. Same layout as
| program.s (program.ld). Work RAM: the round count at 0xFF0000, the jobs'
| state at 0xFF0100, a stand-in object list at 0xFF8000.
        .equ    Rounds,      0xFF0000
        .equ    World,       0xFF0100
        .equ    Objects,     0xFF8000

        .section .vectors,"a"
        .long   0xFFFFF0
        .long   Start

        .text
Start:
        move.w  #0x2700,%sr
        clr.l   Rounds
        move.l  #0x0BADC0DE,-(%sp)
        pea     World
        jsr     WorldInit
        addq.l  #8,%sp
1:      pea     Objects
        pea     World
        jsr     FrameWork
        addq.l  #8,%sp
        addq.l  #1,Rounds
        bra.s   1b
