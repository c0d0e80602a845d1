# Shell scripts, the administrator side and the process table, for the shell task runner.
list(APPEND PLATFORM_SOURCES
  AdminRunner.cpp AdminRunner.h
  ProcessTable.cpp ProcessTable.h
  ScriptLauncher.cpp ScriptLauncher.h
  StagedMove.cpp StagedMove.h
  TrashRecord.cpp TrashRecord.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/AdminRunnerTest.cpp
  tests/ProcessTableTest.cpp
  tests/ScriptLauncherTest.cpp
  tests/StagedMoveTest.cpp
  tests/TrashRecordTest.cpp)
