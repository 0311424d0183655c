| A busy board program: the main loop never sleeps, so interrupts land in the
| middle of its work. VBLANK copies a checksum into video RAM, the raster
| interrupt on line 100 moves its line down each frame.
        .text
        .globl  _start
_start:
        .long   0x00FF8000
        .long   start
        .org    0x68
        .long   vblank
        .org    0x70
        .long   raster
        .org    0x78
        .long   both

        .org    0x400
start:  move.w  #0x8064,0x800150        | raster counter 0: line 100
        move.w  #0x0028,0x80014E        | 20 positions into the line
        move.w  #0x2000,%sr
        moveq   #1,%d1
restart:
        lea     0xFF1000,%a0
        move.w  #255,%d7
fill:   move.l  %d0,(%a0)+
        add.l   %d1,%d0
        addq.l  #3,%d1
        eor.l   %d0,%d2
        rol.l   #3,%d2
        dbra    %d7,fill
        lea     0xFF1000,%a0
        move.w  #127,%d7
        moveq   #0,%d3
sum:    add.w   (%a0)+,%d3
        mulu    #7,%d3
        dbra    %d7,sum
        move.w  %d3,0xFF0010
        jsr     sub
        bra.s   restart
sub:    movem.l %d0-%d3,-(%sp)
        divu    #13,%d3
        movem.l (%sp)+,%d0-%d3
        rts

vblank: addq.l  #1,0xFF0000
        move.w  0xFF0010,0x900000
        move.w  %d2,0x900002
        rte
raster: addq.l  #1,0xFF0004
        move.l  0xFF0004,%d6
        and.w   #63,%d6
        add.w   #100,%d6
        move.w  %d6,0x800150            | reload for the next frame
        rte
both:   addq.l  #1,0xFF0008
        rte
