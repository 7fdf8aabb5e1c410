// The keyed scrambler: a letter rotation for names and texts and a byte
// transform for binary buffers, both driven by one 16-bit generator
// seeded from a key text.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "debug/cheat.h"

namespace {

// One step of a 16-bit linear congruential generator: x times the multiplier plus 1, kept to the
// low 16 bits, so a state of 1 steps to 27790.
uint16_t Step(uint16_t x) { return static_cast<uint16_t>(x * uint32_t{cheat_KeyMultiplier} + 1u); }

// Moves one letter k places back (dir -1) or forward (dir +1) in its
// alphabet; other characters pass and don't step the generator `x`.
char RotateLetter(char ch, int dir, uint16_t& x) {
  char base;
  if (ch >= 'a' && ch <= 'z') {
    base = 'a';
  } else if (ch >= 'A' && ch <= 'Z') {
    base = 'A';
  } else {
    return ch;
  }
  x = Step(x);
  // k is 0..25, so one wrap by 26 brings pos back into range; for example 'b' moved back with k =
  // 3 gives -2, then 24, which is 'y'.
  const int k = x % 26;
  int pos = (ch - base) + dir * k;
  if (pos < 0) pos += 26;
  if (pos >= 26) pos -= 26;
  return static_cast<char>(base + pos);
}

void RotateText(char* text, int32_t count, const char* key, int dir) {
  if (text == nullptr) return;
  uint16_t x = cheat_KeySeed(key);
  // A negative count runs to the terminator; otherwise exactly count characters are passed, zero
  // bytes included.
  for (int32_t i = 0; count < 0 ? text[i] != '\0' : i < count; ++i) text[i] = RotateLetter(text[i], dir, x);
}

// The byte transform's keys, and its generator's first state.
struct ByteKeys {
  uint16_t a, c, d, x;
};

ByteKeys BytesStart(const char* key) {
  ByteKeys k{};
  k.a = cheat_KeySeed(key);
  k.c = Step(k.a);
  k.d = Step(k.c);
  k.x = Step(k.d);
  return k;
}

// The multiplier is odd, so this is true exactly when the seed is even; both directions derive it
// from the same key, so they agree.
bool Reversed(const ByteKeys& k) { return !((k.a & 1u) != 0 && (cheat_KeyMultiplier & 1u) != 0); }

// Applies the stream and the running sum with the sign given.
void StreamAndSum(uint8_t* b, int32_t n, ByteKeys k, int sign) {
  uint16_t x = k.x;
  for (int32_t i = 0; i < n; ++i) {
    x = Step(x);
    b[i] = static_cast<uint8_t>(b[i] + sign * static_cast<int>(x & 0xFFu));
  }
  // Second pass: each byte also moves by the low byte of c + i, where c starts at the key's c and
  // grows by d per byte.
  uint32_t c = k.c;
  for (int32_t i = 0; i < n; ++i) {
    b[i] = static_cast<uint8_t>(b[i] + sign * static_cast<int>((c + static_cast<uint32_t>(i)) & 0xFFu));
    c += k.d;
  }
}

void KeyBytes(uint8_t* b, int32_t n, const char* key, int sign) {
  // A null or empty key leaves the bytes as they are, which also keeps the modulo below from
  // dividing by zero.
  if (key == nullptr) return;
  const size_t len = std::strlen(key);
  if (len == 0) return;
  for (int32_t i = 0; i < n; ++i) {
    b[i] = static_cast<uint8_t>(b[i] + sign * static_cast<int>(static_cast<uint8_t>(key[static_cast<size_t>(i) % len])));
  }
}

}  // namespace

uint16_t cheat_KeySeed(const char* key) {
  if (key == nullptr) return 3252;
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; key[i] != '\0'; ++i) {
    // Characters are taken signed and squared; for key "ab" the sum is 9409 + 1 + 9604 = 19014,
    // and adding length 2 and 50 gives the seed 19066.
    const int32_t c = static_cast<signed char>(key[i]);
    sum += i + static_cast<uint32_t>(c * c);
  }
  return static_cast<uint16_t>(sum + i + 50u);
}

void cheat_KeyedTransformText(char* text, const char* key) { RotateText(text, -1, key, -1); }

void cheat_KeyedTransformCount(char* text, int32_t count, const char* key) {
  // Unlike RotateText, a count of 0 or less does nothing here rather than running to the
  // terminator.
  if (count <= 0) return;
  RotateText(text, count, key, -1);
}

int32_t cheat_KeyedCompare(const char* typed, const char* stored, const char* key) {
  if (typed == nullptr || stored == nullptr) return 0;
  char work[512];
  // Only the first 511 characters of stored are unscrambled; the loop below needs both texts to
  // end at the same place, so a prefix never matches.
  const size_t n = std::min(std::strlen(stored), sizeof work - 1);
  std::memcpy(work, stored, n);
  work[n] = '\0';
  cheat_KeyedTransformText(work, key);
  size_t i = 0;
  for (; typed[i] != '\0' && work[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(typed[i])) != std::tolower(static_cast<unsigned char>(work[i]))) return 0;
  }
  return typed[i] == '\0' && work[i] == '\0' ? 1 : 0;
}

void cheat_KeyedTransformBytes(uint8_t* buffer, int32_t length, const char* key) {
  if (buffer == nullptr || length <= 0) return;
  // The steps run in reverse order of cheat_KeyedScrambleBytes, each undoing its counterpart, so
  // scrambling then calling this restores the buffer.
  const ByteKeys k = BytesStart(key);
  StreamAndSum(buffer, length, k, -1);
  if (Reversed(k)) std::reverse(buffer, buffer + length);
  KeyBytes(buffer, length, key, -1);
}

void cheat_KeyedScrambleText(char* text, const char* key) { RotateText(text, -1, key, +1); }

void cheat_KeyedScrambleBytes(uint8_t* buffer, int32_t length, const char* key) {
  if (buffer == nullptr || length <= 0) return;
  const ByteKeys k = BytesStart(key);
  KeyBytes(buffer, length, key, +1);
  if (Reversed(k)) std::reverse(buffer, buffer + length);
  StreamAndSum(buffer, length, k, +1);
}
