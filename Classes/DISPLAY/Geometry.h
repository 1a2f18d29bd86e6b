#pragma once

namespace navarel {

// The three small geometry interfaces every rectangle-like object answers.
class IPoint {
public:
    virtual ~IPoint() = default;
    virtual int GetLeft() const = 0;
    virtual int GetTop() const = 0;
};

class ISize {
public:
    virtual ~ISize() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

// Right and bottom are inclusive: right = left + width - 1.
class IRect : public IPoint, public ISize {
public:
    virtual int GetRight() const = 0;
    virtual int GetBottom() const = 0;
};

}  // namespace navarel
