# The PNG decoding benchmark weighs libspng (a dependency of this benchmark
# only; Debian: libspng-dev) against the engine's libpng loader, and a
# GoogleTest program checks that the two give the same pixels.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(BENCH_PNG REQUIRED IMPORTED_TARGET libpng zlib)
add_library(navarel_bench_spng STATIC ${CMAKE_CURRENT_SOURCE_DIR}/png/CSpngLoader.cpp)
target_include_directories(navarel_bench_spng PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(navarel_bench_spng PUBLIC navarel_GRAPHICS navarel_FILE PkgConfig::SPNG)
navarel_benchmark(png_decode DEPENDS navarel_bench_spng PkgConfig::BENCH_PNG)

find_package(GTest REQUIRED)
add_executable(bench_png_decoders_agree ${CMAKE_CURRENT_SOURCE_DIR}/png_decoders_agree.cpp)
target_link_libraries(bench_png_decoders_agree PRIVATE navarel_bench_spng PkgConfig::BENCH_PNG GTest::gtest_main)
target_compile_definitions(bench_png_decoders_agree PRIVATE NAVAREL_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
if(NAVAREL_TESTS)
  add_test(NAME PngDecodersAgree COMMAND bench_png_decoders_agree)
endif()
