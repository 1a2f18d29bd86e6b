# The software renderer benchmark compares the engine's kernels with pixman,
# a dependency of this benchmark only (Debian: libpixman-1-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
navarel_benchmark(software_render DEPENDS navarel_GRAPHICS PkgConfig::PIXMAN)
