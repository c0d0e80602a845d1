# Installing downloaded updates: in-process unpacking of a zip and a tar.gz of an application-like
# tree against bsdtar (or libarchive's plain disk writer) with peak memory, and a download with
# hashing against one without, all in one run.
add_executable(purgo_bench_install install_bench.cpp)
target_link_libraries(purgo_bench_install PRIVATE purgo_platform PkgConfig::LIBARCHIVE
                      PkgConfig::CPPHTTPLIB PkgConfig::CURL Qt6::Core)
target_compile_options(purgo_bench_install PRIVATE ${PURGO_WARNINGS})
