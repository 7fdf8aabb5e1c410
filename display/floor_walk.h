// Row stepping by whole divisions, shared by the card's edge walk and the
// program's check of the rows the card paints whole.
#pragma once
#include <cstdint>

// floor(n / d) for d > 0.
inline int64_t floor_Div(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// floor(n / d) for an n that grows by the same amount each row, kept as a
// quotient and a remainder so that a row costs no division.
struct FloorWalk {
    int64_t q, r, d, dq, dr;  // n = q*d + r, 0 <= r < d; a row adds dq*d + dr
    void Start(int64_t n, int64_t divisor, int64_t perRow) {
        d = divisor;
        q = floor_Div(n, d), r = n - q * d;
        dq = floor_Div(perRow, d), dr = perRow - dq * d;
    }
    void Next(void) {
        // Without a branch: whether the remainder carries changes from row
        // to row with no pattern a predictor could follow.
        r += dr;
        const int64_t carry = r >= d;
        r -= d & -carry;
        q += dq + carry;
    }
};
