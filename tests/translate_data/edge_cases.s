| One routine per edge case of translated data operations; the test sets the
| registers and memory, runs the routine to its RTS and checks the result
| (edge_cases_test.cpp). Vector 37 (TRAP #5) goes straight to the sentinel.
        .text
        .long   0xFFF000, Driver
        .rept   35
        .long   Fault
        .endr
        .long   Sentinel                    | 37: TRAP #5
        .rept   218
        .long   Fault
        .endr
        .org    0x400
Sentinel:
        stop    #0x2700
Fault:  stop    #0x2700

| Every case is called once, so that every one is a routine of its own.
Driver:
        jsr     MoveByte
        jsr     MoveWord
        jsr     MoveqMinusOne
        jsr     MoveaWord
        jsr     AddqAddress
        jsr     CmpaWord
        jsr     MovemWordPostincrement
        jsr     MovemSaveRestore
        jsr     ProgramSpaceByte
        jsr     BtstRegister
        jsr     BtstMemory
        jsr     LsrByte
        jsr     LslWord
        jsr     Muls
        jsr     SbcdMemory
        jsr     AddqMoveClr
        jsr     MoveThenIndexedMove
        jsr     ClrIo
        jsr     AddCmpBeq
        jsr     SeqIo
        jsr     DbfLowWordZero
        jsr     LslLongByRegister
        jsr     LslWordByRegister
        jsr     MovemLongFour
        jsr     AndiCcr
        jsr     TrapAlone
        jsr     DivuByZero
        jsr     ChkBelowZero
        jsr     ByteStepA7
        jsr     JsrIndexedByStack
        jsr     LinkA6
        jsr     LinkA7
        jsr     MovemWordOrder
        jsr     ChargedBeforeInterpreted
        jsr     RtsToTheNextWord
        stop    #0x2700

MoveByte:       move.b  #0x12,%d0
                rts
MoveWord:       move.w  #0x12,%d0
                rts
MoveqMinusOne:  moveq   #-1,%d0
                rts
MoveaWord:      movea.w #0x8000,%a0
                rts
AddqAddress:    addq.w  #1,%a0
                rts
CmpaWord:       cmpa.w  #0x8000,%a0
                rts
MovemWordPostincrement:
                movem.w (%a1)+,%d0-%d1
                rts
MovemSaveRestore:
                movem.l %d0-%d7/%a0-%a6,-(%sp)
                move.l  %sp,0xFF8000
                moveq   #0,%d0
                movea.l %d0,%a6
                movem.l (%sp)+,%d0-%d7/%a0-%a6
                rts
ProgramSpaceByte:
                move.b  Table+1(%pc),%d0        | program space: the deciphered image
                lea     Table(%pc),%a0
                move.b  1(%a0),%d1              | data space: the program image
                rts
Table:          .word   0x1234
BtstRegister:   btst    %d1,%d0
                rts
BtstMemory:     btst    %d1,(%a0)
                rts
LsrByte:        lsr.b   #4,%d0
                rts
LslWord:        lsl.w   #3,%d0
                rts
Muls:           muls.w  %d1,%d0
                rts
SbcdMemory:     sbcd    -(%a2),-(%a3)
                rts
AddqMoveClr:    addq.b  #1,(%a4)
                move.b  #0x84,2(%a4)
                clr.b   60(%a4)
                rts
MoveThenIndexedMove:
                move.w  (%a5),%d0
                move.w  1f(%pc,%d0.w),%d0
                rts
1:              .word   0x8000, 0x0000
ClrIo:          clr.b   0x800020
                rts
AddCmpBeq:      add.w   %d1,%d0
                cmp.w   %d2,%d3
                beq.s   1f
                nop
1:              rts
SeqIo:          seq     0x800021
                rts
DbfLowWordZero: dbf     %d0,1f
                nop
1:              rts
LslLongByRegister:
                lsl.l   %d1,%d0
                rts
LslWordByRegister:
                lsl.w   %d1,%d0
                rts
MovemLongFour:  movem.l %d0-%d3,-(%sp)
                move.l  (%sp),0xFF8000
                move.l  12(%sp),0xFF8004
                movem.l (%sp)+,%d0-%d3
                rts
AndiCcr:        andi.b  #0xEF,%ccr
                rts
TrapAlone:      trap    #5
                rts
DivuByZero:     divu.w  %d1,%d0
                rts
ChkBelowZero:   chk.w   %d1,%d0
                rts
ByteStepA7:     move.b  %d0,-(%sp)              | A7 keeps even: a byte moves it by 2
                move.l  %sp,%d2
                move.b  (%sp)+,%d1
                move.l  %sp,%d3
                rts
JsrIndexedByStack:
                jsr     0(%a0,%sp.l)            | the target from A7 before the push
                rts
JsrAfterPush:   moveq   #2,%d1                  | where a target taken after the push lands
                rts
JsrTarget:      moveq   #1,%d1
                rts
LinkA6:         link    %a6,#-8
                move.l  (%a6),%d0               | the saved A6
                move.l  %sp,%d1
                unlk    %a6
                rts
LinkA7:         link    %sp,#0                  | pushes A7 as it was before the push
                move.l  (%sp)+,%d1
                rts
MovemWordOrder: movem.w %d0-%d1/%a0,-(%sp)      | A0 highest, D0 lowest
                move.l  (%sp),%d2
                move.w  4(%sp),%d3
                addq.l  #6,%sp
                rts
ChargedBeforeInterpreted:
                moveq   #1,%d0
                nop
                .word   0x4AFC                  | ILLEGAL: left to the interpreter, vector 4
                rts
RtsToTheNextWord:
                pea     1f(%pc)
                rts                             | returns to the word after it: no extra fetch
1:              rts
