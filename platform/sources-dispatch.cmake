# Queues, clocks and notifications.
list(APPEND PLATFORM_SOURCES
  Clock.cpp Clock.h
  TimerTable.cpp TimerTable.h
  Dispatch.cpp Dispatch.h
  DispatchPool.cpp DispatchPool.h
  QueueActivity.h
  TaskEvent.cpp TaskEvent.h
  PoolTask.cpp PoolTask.h
  BatchedMainTasks.cpp BatchedMainTasks.h
  ContextRelay.cpp ContextRelay.h
  NotificationCenter.cpp NotificationCenter.h
  DistributedNotificationCenter.cpp DistributedNotificationCenter.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ClockTest.cpp
  tests/DispatchTest.cpp
  tests/BatchedMainTasksTest.cpp
  tests/ContextRelayTest.cpp
  tests/NotificationCenterTest.cpp
  tests/DistributedNotificationCenterTest.cpp)
