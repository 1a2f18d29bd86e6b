#pragma once

namespace navarel {

class ISurface;

// A source rectangle of 4-byte pixels, in real coordinates.
struct CScaleSource {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Where the scaled pixels go: a rectangle of the destination surface.
struct CScaleDestination {
    double x = 0.0;
    double y = 0.0;
    int width = 0;
    int height = 0;
};

// Scales a rectangle of a surface of 4-byte pixels into a rectangle of
// another, bilinearly in 16.16 fixed point with 65535 as one (each channel
// a + floor((b - a) * w / 256) between neighbours). A reduction to less than
// half in either direction goes through a surface of half the source's size
// first, as often as needed, so every source pixel still counts. Nothing
// happens for an empty source or destination rectangle, or for surfaces of
// another pixel size; pixels outside either surface are neither read nor
// written.
void ScaleSurface(ISurface& source, const CScaleSource& from, ISurface& destination, const CScaleDestination& to);

}  // namespace navarel
