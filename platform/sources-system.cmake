# Processes, file facts, the Trash, HTTP and the private temporary folder.
list(APPEND PLATFORM_SOURCES
  ProcessRunner.cpp ProcessRunner.h
  FileSystem.cpp FileSystem.h
  Trash.cpp Trash.h
  HttpClient.cpp HttpClient.h
  TempDir.cpp TempDir.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ProcessRunnerTest.cpp
  tests/FileSystemTest.cpp
  tests/TrashTest.cpp
  tests/HttpClientTest.cpp
  tests/TempDirTest.cpp)
