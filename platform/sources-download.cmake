# Downloads of update files to disk, streamed and hashed.
list(APPEND PLATFORM_SOURCES HttpDownload.cpp)
list(APPEND PLATFORM_TEST_SOURCES tests/HttpDownloadTest.cpp)
