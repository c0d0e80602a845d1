# Change events of watched files and folders (inotify on the main thread).
list(APPEND PLATFORM_SOURCES FolderWatcher.cpp FolderWatcher.h)
list(APPEND PLATFORM_TEST_SOURCES tests/FolderWatcherTest.cpp)
