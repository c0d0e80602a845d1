# Queues, clocks and notifications.
list(APPEND PLATFORM_SOURCES
  Clock.cpp Clock.h
  internal/TimerTable.cpp internal/TimerTable.h
  Dispatch.cpp Dispatch.h
  internal/DispatchPool.cpp internal/DispatchPool.h
  internal/TaskEvent.cpp internal/TaskEvent.h
  PoolTask.cpp PoolTask.h
  BatchedMainTasks.cpp BatchedMainTasks.h
  internal/ContextRelay.cpp internal/ContextRelay.h
  NotificationCenter.cpp NotificationCenter.h
  DistributedNotificationCenter.cpp DistributedNotificationCenter.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ClockTest.cpp
  tests/DispatchTest.cpp
  tests/BatchedMainTasksTest.cpp
  tests/ContextRelayTest.cpp
  tests/NotificationCenterTest.cpp
  tests/DistributedNotificationCenterTest.cpp)
