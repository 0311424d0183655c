/* The C part of the synthetic program: small jobs of the kinds a game's
 * program runs each frame, compiled for the 68000 (and for the test host, to
 * check the 68000's results). No globals: the caller passes the state, which
 * the program keeps in work RAM (the link script keeps no .bss or .data).
 * Every field sits at the same offset on both: no padding anywhere. */
#ifndef TESTSET_WORKLOAD_H
#define TESTSET_WORKLOAD_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char u8;
typedef unsigned short u16;
typedef short s16;
typedef unsigned int u32; /* 32 bits on the 68000 and on the test host */
typedef int s32;

struct Sprite {
    s16 x, y, dx, dy;
};

enum { kValues = 24, kSprites = 8, kBytes = 48, kCommands = 16 };

struct World {
    u32 seed;
    u32 crc;
    u32 mixed;    /* results of the multiply and divide helpers */
    u32 checksum; /* everything folded together, once a frame */
    u16 state;    /* the state machine's state and its counters */
    u16 score;
    u16 lives;
    u16 steps;
    s16 values[kValues];
    struct Sprite sprites[kSprites];
    u8 bytes[kBytes];
    u8 commands[kCommands];
};

void WorldInit(struct World* w, u32 seed);
u32 NextRandom(struct World* w);
void SortValues(s16* v, int n);
u32 Crc32(const u8* p, int n, u32 crc);
void RunStateMachine(struct World* w, const u8* commands, int n);
u32 MixNumbers(struct World* w, int rounds);
void MoveSprites(struct World* w, volatile u16* objects);
u32 FrameWork(struct World* w, volatile u16* objects);

#ifdef __cplusplus
}
#endif

#endif
