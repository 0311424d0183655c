| Two user-mode tasks that give way to each other through a TRAP stub (TRAP
| then RTS), a system call that returns at once with RTE, the start of the
| first task with MOVE to USP, MOVE #0,SR and a jump through A1, the save and
| resume of a task through its record (MOVE USP, the frame popped into the
| record, pushed back and left with RTE), and a handler for interrupt levels
| 2, 4 and 6 that saves D0-D7/A0-A6 with MOVEM and calls several routines.
        .equ    Current,    0xFF0000        | long: the running task's record
        .equ    Switches,   0xFF0004
        .equ    Irqs,       0xFF0008
        .equ    IrqSum,     0xFF000C
        .equ    Syscalls,   0xFF0010
        .equ    Count0,     0xFF0020
        .equ    Sum1,       0xFF0028
        .equ    Record0,    0xFF0100        | D0-D7/A0-A6 (60), USP (4), SR (2), PC (4)
        .equ    Record1,    0xFF0180
        .equ    Stack0,     0xFF4000
        .equ    Stack1,     0xFF5000
        .equ    Ring,       0xFF6000        | task 1 writes round here
        .equ    IoPort,     0x800010        | the handler's report (logged)

        .text
        .long   0xFFF000, Start
        .org    0x60
        .long   Ignore, Ignore, Irq, Ignore, Irq, Ignore, Irq, Ignore  | 24-31
        .long   Yield, Syscall                                         | TRAP #0, #1
        .org    0x400
Start:
        move.w  #0x2700,%sr
        lea     Record1,%a0                 | task 1 starts as if resumed
        moveq   #14,%d0
1:      clr.l   (%a0)+
        dbf     %d0,1b
        move.l  #Stack1,(%a0)+
        clr.w   (%a0)+                      | user mode, every level in
        move.l  #Task1,(%a0)
        move.l  #Record0,Current
        lea     Task0,%a1
        lea     Stack0,%a4
        move    %a4,%usp
        move.w  #0,%sr                      | the routine ends here, in user mode
        jmp     (%a1)

Task0:
        moveq   #0,%d5
        moveq   #1,%d6
1:      addq.l  #1,%d5
        move.l  %d5,Count0
        move.w  %d5,%d1
        mulu.w  %d1,%d1
        add.l   %d1,%d6
        bsr.s   YieldStub
        cmp.l   Count0,%d5                  | the task's registers survived the switch
        beq.s   1b
Broken: bra.s   Broken

YieldStub:
        trap    #0
        rts

Task1:
        lea     Ring,%a2
        moveq   #0,%d3
1:      addq.l  #3,%d3
        move.l  %d3,(%a2)+
        cmpa.l  #Ring + 0x400,%a2
        bne.s   2f
        lea     Ring,%a2
2:      add.l   %d3,Sum1
        trap    #1
        moveq   #20,%d7
3:      add.l   %d7,%d3
        dbf     %d7,3b
        bsr.s   YieldStub
        bra.s   1b

Syscall:
        addq.l  #1,Syscalls
        rte

| TRAP #0: the task into its record, then the other task back.
Yield:
        movem.l %d0-%d7/%a0-%a6,-(%sp)
        movea.l Current,%a0
        movea.l %sp,%a1
        moveq   #14,%d0
1:      move.l  (%a1)+,(%a0)+
        dbf     %d0,1b
        move    %usp,%a1
        move.l  %a1,(%a0)+
        move.w  60(%sp),(%a0)+              | the frame: SR, then PC
        move.l  62(%sp),(%a0)+
        lea     66(%sp),%sp
        addq.l  #1,Switches
        eori.l  #Record0 ^ Record1,Current
Resume:
        movea.l Current,%a0
        move.l  66(%a0),-(%sp)
        move.w  64(%a0),-(%sp)
        movea.l 60(%a0),%a1
        move    %a1,%usp
        movem.l (%a0),%d0-%d7/%a0-%a6
        rte

Irq:
        movem.l %d0-%d7/%a0-%a6,-(%sp)
        addq.l  #1,Irqs
        bsr.s   IrqA
        bsr.s   IrqB
        bsr.s   IrqD
        move.l  IrqSum,%d0
        move.w  %d0,IoPort
        movem.l (%sp)+,%d0-%d7/%a0-%a6
        rte
IrqA:   move.l  Irqs,%d1
        mulu.w  #13,%d1
        add.l   %d1,IrqSum
        moveq   #-1,%d0
        rts
IrqB:   lea     Count0,%a0
        move.l  (%a0),%d2
        eor.l   %d2,IrqSum
        bsr.s   IrqC
        rts
IrqC:   move.l  IrqSum,%d3
        rol.l   #5,%d3
        move.l  %d3,IrqSum
        rts
IrqD:   move.w  IoPort,%d4
        add.w   %d4,IrqSum + 2
        clr.l   %d5
        rts
Ignore: rte
