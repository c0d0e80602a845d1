# Archives and disk images unpacked in process (libarchive, private to this folder).
list(APPEND PLATFORM_SOURCES
  ArchiveExtractor.cpp ArchiveExtractor.h
  DiskImage.cpp DiskImage.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ArchiveExtractorTest.cpp)
# libarchive's `struct archive` must not meet the keyed-archive code in one unity batch.
set_source_files_properties(ArchiveExtractor.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUDE ON)

# Outside input: downloaded archives and disk images.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(archive-extract
    SOURCES tests/fuzz/ArchiveExtractFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/archive)
endif()
