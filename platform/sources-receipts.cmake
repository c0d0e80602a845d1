# Package receipts: the bill of materials beside a receipt, the paths its package installed.
list(APPEND PLATFORM_SOURCES
  BillOfMaterials.cpp BillOfMaterials.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/BillOfMaterialsTest.cpp)

# Outside input: any file in the receipts folder.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(bill-of-materials
    SOURCES tests/fuzz/BillOfMaterialsFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/bill-of-materials)
endif()
