/* Writes a silent wave file: 50 ms of 8-bit mono PCM at 22050 Hz. The player
   start plays it to end whatever sound the program was making. */
#include <stdio.h>

static void put16(FILE* f, unsigned v) {
  fputc((int)(v & 0xFF), f);
  fputc((int)((v >> 8) & 0xFF), f);
}

static void put32(FILE* f, unsigned long v) {
  put16(f, (unsigned)(v & 0xFFFF));
  put16(f, (unsigned)((v >> 16) & 0xFFFF));
}

int main(int argc, char** argv) {
  const unsigned long rate = 22050;
  const unsigned long samples = rate / 20;
  unsigned long i;
  FILE* f;
  if (argc != 2) {
    fprintf(stderr, "usage: make_blank_wav <output.wav>\n");
    return 2;
  }
  f = fopen(argv[1], "wb");
  if (f == NULL) {
    perror(argv[1]);
    return 1;
  }
  fwrite("RIFF", 1, 4, f);
  put32(f, 36 + samples);
  fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1); /* PCM */
  put16(f, 1); /* mono */
  put32(f, rate);
  put32(f, rate); /* bytes per second */
  put16(f, 1);    /* block align */
  put16(f, 8);    /* bits per sample */
  fwrite("data", 1, 4, f);
  put32(f, samples);
  for (i = 0; i < samples; ++i) fputc(0x80, f); /* the 8-bit midpoint is silence */
  return fclose(f) == 0 ? 0 : 1;
}
