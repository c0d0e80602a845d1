# Archives unpacked in process (libarchive, private to this folder), and disk images: ISO 9660
# through the same, UDIF images and raw volumes through 7-Zip run as a separate process; the user
# of its own that unpackers of a user's bytes run as, the sandbox they run in (bubblewrap with a
# libseccomp filter), and the trees they leave.
list(APPEND PLATFORM_SOURCES
  ArchiveExtractor.cpp ArchiveExtractor.h
  DiskImage.cpp DiskImage.h
  SevenZipListing.cpp SevenZipListing.h
  UnpackedTree.cpp UnpackedTree.h
  UnpackingSandbox.cpp UnpackingSandbox.h
  UnpackingUser.cpp UnpackingUser.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ArchiveExtractorTest.cpp
  tests/DiskImageTest.cpp
  tests/UnpackedTreeTest.cpp)
# libarchive's `struct archive` must not meet the keyed-archive code in one unity batch.
set_source_files_properties(ArchiveExtractor.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUDE ON)

# Outside input: downloaded archives and disk images.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(archive-extract
    SOURCES tests/fuzz/ArchiveExtractFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/archive)
  purgo_add_fuzz_target(disk-image
    SOURCES tests/fuzz/DiskImageFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/disk-image
    SAMPLES disk-images)
  purgo_add_fuzz_target(seven-zip-listing
    SOURCES tests/fuzz/SevenZipListingFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/seven-zip-listing)
endif()
