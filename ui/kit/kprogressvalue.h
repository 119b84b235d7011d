#pragma once

// The progress value of the kit's line and ring: -1 until set, then clamped to 0 … 100.
class KProgressValue
{
public:
    // False when the clamped value is the one held.
    [[nodiscard]] bool set(int value);
    // -1 paints nothing.
    bool paints() const;
    int value() const;

private:
    int current = -1;
};
