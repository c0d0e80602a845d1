# File items, folder walkers, workers and small shared records of the leftover search.
target_sources(purgo_engine_files PRIVATE
  BundleDepFileItem.cpp BundleDepFileItem.h
  DepFileItem.cpp DepFileItem.h
  FastDomainsSearcher.cpp FastDomainsSearcher.h
  FileItem.cpp FileItem.h
  FileItemData.cpp FileItemData.h
  FileItemStateFootPrint.cpp FileItemStateFootPrint.h
  FolderEntryNames.cpp FolderEntryNames.h
  FileLayerServices.cpp FileLayerServices.h
  LightDirSizeCalculator.cpp LightDirSizeCalculator.h
  MetadataQuery.cpp MetadataQuery.h
  ObjectsProcessor.cpp ObjectsProcessor.h
  SelectionRecords.h
  SharedServices.cpp SharedServices.h
  SimpleSizeCalculation.cpp SimpleSizeCalculation.h
  SimpleFileTree.cpp SimpleFileTree.h
  SpotlightEasySearch.cpp SpotlightEasySearch.h
  internal/DirectoryReader.cpp internal/DirectoryReader.h
  internal/KeptFolders.cpp internal/KeptFolders.h
  internal/ParallelTasks.cpp internal/ParallelTasks.h
  internal/StripedLocks.cpp internal/StripedLocks.h
)
target_link_libraries(purgo_engine_files PUBLIC purgo_foundation_utilities)

if(TARGET purgo_engine_files_tests)
  target_sources(purgo_engine_files_tests PRIVATE
    tests/DepFileItemTest.cpp
    tests/FileItemTest.cpp
    tests/FolderEntryNamesTest.cpp
    tests/FolderSizeTest.cpp
    tests/KeptFoldersTest.cpp
    tests/ObjectsProcessorTest.cpp
    tests/ParallelTasksTest.cpp
    tests/SharedRecordsTest.cpp
    tests/SpotlightEasySearchTest.cpp
    tests/WalkersTest.cpp
    tests/WalkerTestSupport.h
  )
endif()
