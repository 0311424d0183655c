    moveq   #5,%d0
    rts
