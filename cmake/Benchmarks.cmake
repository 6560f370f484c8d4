# Benchmarks: not tests; they report frames per second and realtime factors.
find_package(benchmark REQUIRED)
file(GLOB _zelth_bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(_zelth_bench_sources)
    add_executable(zelth_bench ${_zelth_bench_sources})
    zelth_use_shared_code(zelth_bench)
    target_link_libraries(zelth_bench PRIVATE benchmark::benchmark)
endif()
