/* Jobs of the synthetic program; see workload.h. */
#include "workload.h"

/* A 32-bit linear congruential generator: its multiply is a helper call. */
u32 NextRandom(struct World* w) {
    w->seed = w->seed * 1103515245u + 12345u;
    /* Bit 0 of the seed merely alternates and its neighbours repeat soon, so the low 8 bits are
       dropped; results stay below 2^24. */
    return w->seed >> 8;
}

/* Leaves values, bytes and commands unset: FrameWork fills each of them before reading it. */
void WorldInit(struct World* w, u32 seed) {
    int i;
    w->seed = seed;
    w->crc = 0;
    w->mixed = 0;
    w->checksum = 0;
    w->state = 0;
    w->score = 0;
    w->lives = 3;
    w->steps = 0;
    for (i = 0; i < kSprites; ++i) {
        struct Sprite* s = &w->sprites[i];
        s->x = (s16)(32 + 40 * i);
        s->y = (s16)(24 + 20 * i);
        /* Directions vary by index: sprite 3 starts with dx -4 and dy -3. */
        s->dx = (s16)((i & 1) ? -(1 + i) : (1 + i));
        s->dy = (s16)((i & 2) ? -(2 + (i >> 1)) : (1 + (i >> 2)));
    }
}

/* Insertion sort, signed words. */
void SortValues(s16* v, int n) {
    int i, j;
    for (i = 1; i < n; ++i) {
        s16 key = v[i];
        /* Testing j first keeps v[-1] from being read; the loop stops with the free slot at j + 1. */
        for (j = i - 1; j >= 0 && v[j] > key; --j) v[j + 1] = v[j];
        v[j + 1] = key;
    }
}

/* CRC-32 (reflected, 0xEDB88320) a nibble at a time through a table in ROM. */
static const u32 kCrcNibbles[16] = {
    0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
    0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C,
};

/* Inverting on entry and exit lets calls chain: passing the last result as crc continues the same
   stream, as FrameWork does from frame to frame. */
u32 Crc32(const u8* p, int n, u32 crc) {
    crc = ~crc;
    while (n-- > 0) {
        crc ^= *p++;
        crc = (crc >> 4) ^ kCrcNibbles[crc & 15];
        crc = (crc >> 4) ^ kCrcNibbles[crc & 15];
    }
    return ~crc;
}

/* A small game-like state machine driven by a command byte per step. */
enum { Idle, Walking, Jumping, Falling, Hurt, Scoring, Dead, Respawn };

/* Each command byte takes one step from the state kept in w, so a new state first acts on the next
   byte, even across calls. */
void RunStateMachine(struct World* w, const u8* commands, int n) {
    int i;
    for (i = 0; i < n; ++i) {
        u8 c = commands[i];
        ++w->steps;
        switch (w->state) {
            case Idle:
                if (c & 1)
                    w->state = Walking;
                else if (c & 2)
                    w->state = Jumping;
                break;
            case Walking:
                /* Scores before choosing the exit: 0x83 adds 3 and still leads to Hurt. */
                w->score += c & 7;
                if (c & 0x80)
                    w->state = Hurt;
                else if (c & 2)
                    w->state = Jumping;
                else if ((c & 0x30) == 0)
                    w->state = Idle;
                break;
            case Jumping: w->state = (c & 4) ? Scoring : Falling; break;
            case Falling:
                if (c & 0x40)
                    w->state = Hurt;
                else
                    w->state = Idle;
                break;
            case Hurt:
                /* With 3 lives, three hurts return to Idle and the fourth ends in Dead. */
                if (w->lives == 0)
                    w->state = Dead;
                else {
                    --w->lives;
                    w->state = Idle;
                }
                break;
            case Scoring:
                w->score += 10 + (c >> 4);
                w->state = Walking;
                break;
            case Dead:
                if (c == 0xFF || (c & 0x0F) == 0x0F) w->state = Respawn;
                break;
            case Respawn:
                w->lives = 3;
                w->score = 0;
                w->state = Idle;
                break;
            default: w->state = Idle; break;
        }
    }
}

/* Signed and unsigned 32-bit multiply, divide and remainder: helper calls. */
u32 MixNumbers(struct World* w, int rounds) {
    u32 acc = w->mixed;
    int i;
    for (i = 0; i < rounds; ++i) {
        /* The draws stay in separate statements because their order fixes the results. a lies in
           -0x400000..0xBFFFFF, so a / b cannot overflow. */
        s32 a = (s32)NextRandom(w) - 0x400000;
        s32 b = (s32)(NextRandom(w) & 0xFFFF) - 0x8000;
        u32 ua = NextRandom(w) ^ 0x5A5A5A5Au;
        /* Adding 1 keeps the divisor in 1..0x100000, never zero. */
        u32 ub = (NextRandom(w) & 0xFFFFF) + 1;
        if (b == 0) b = 7;
        acc += (u32)a * (u32)b; /* unsigned: no overflow in C */
        acc ^= (u32)(a / b);
        acc += (u32)(a % b);
        acc += ua / ub;
        acc ^= ua % ub;
        /* Divides acc as a signed number: -2000 gives -2, which adds -6 modulo 2^32. */
        acc += (u32)((s32)acc / 1000) * 3u;
    }
    w->mixed = acc;
    return acc;
}

/* Sprites move and bounce inside the screen; the first few objects follow. */
void MoveSprites(struct World* w, volatile u16* objects) {
    int i;
    /* Sprite i owns the four words from objects[4 * i]; words 2 and 3 stay untouched. */
    for (i = 0; i < kSprites; ++i) {
        struct Sprite* s = &w->sprites[i];
        s->x += s->dx;
        s->y += s->dy;
        /* Clamping before turning keeps the sprite inside: at 367 with dx 5 it reaches 372, is set
           back to 367, then moves to 362. */
        if (s->x < 0) {
            s->x = 0;
            s->dx = -s->dx;
        } else if (s->x > 367) {
            s->x = 367;
            s->dx = -s->dx;
        }
        if (s->y < 0) {
            s->y = 0;
            s->dy = -s->dy;
        } else if (s->y > 207) {
            s->y = 207;
            s->dy = -s->dy;
        }
        /* Word 0 keeps its priority bits; word 1 is Y. */
        objects[4 * i] = (u16)((objects[4 * i] & 0xE000) | ((u16)(s->x + 16) & 0x1FF));
        objects[4 * i + 1] = (u16)(s->y & 0xFF);
    }
}

/* Rotating by 5 loses no bits and makes the result depend on the order of the folds. */
static u32 Fold(u32 sum, u32 v) { return (sum << 5 | sum >> 27) ^ v; }

/* One frame's work, light enough to finish well inside a frame. */
u32 FrameWork(struct World* w, volatile u16* objects) {
    /* The jobs share one random sequence, so reordering them or changing a count alters every
       later result. */
    int i;
    u32 sum = w->checksum;
    for (i = 0; i < kValues; ++i) w->values[i] = (s16)NextRandom(w);
    SortValues(w->values, kValues);
    /* Each value serves two bytes; the XOR with i tells them apart, as i = 0 and i = 24 both use
       values[0]. */
    for (i = 0; i < kBytes; ++i) w->bytes[i] = (u8)(w->values[i % kValues] ^ i);
    w->crc = Crc32(w->bytes, kBytes, w->crc);
    for (i = 0; i < kCommands; ++i) w->commands[i] = (u8)NextRandom(w);
    RunStateMachine(w, w->commands, kCommands);
    MixNumbers(w, 2);
    MoveSprites(w, objects);
    sum = Fold(sum, w->crc);
    sum = Fold(sum, w->mixed);
    sum = Fold(sum, (u32)w->state << 16 | w->score);
    /* After the sort these are the smallest and largest values. The u16 casts stop a negative one
       from spreading its sign into the upper half. */
    sum = Fold(sum, (u32)(u16)w->values[0] << 16 | (u16)w->values[kValues - 1]);
    w->checksum = sum;
    return sum;
}
