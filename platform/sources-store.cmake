# The store services: the signed-in account, purchases and the download queue (a stand-in: this
# system has no store).
list(APPEND PLATFORM_SOURCES StoreServices.cpp StoreServices.h)
list(APPEND PLATFORM_TEST_SOURCES tests/StoreServicesTest.cpp)
