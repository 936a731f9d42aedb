#pragma once
// General 4x4 matrix for row vectors (a point (x, y, z, 1) times the matrix), used where a projective or
// scaled transform is needed.

class mMatrix4
{
public:
    // Element [row][column].
    float m[4][4];

    // Leaves the contents uninitialised.
    mMatrix4() = default;
    mMatrix4(const mMatrix4&) = default;
    mMatrix4& operator=(const mMatrix4&) = default;

    // The shared 4x4 identity.
    static const mMatrix4& Identity();

    // this = a x b, the full 4x4 product.
    void Xform(const mMatrix4& a, const mMatrix4& b);
    // this = m with rows 0, 1 and 2 (all four elements of each) multiplied by sx, sy and sz; row 3 copied.
    void Scale(const mMatrix4& src, float sx, float sy, float sz);
};
