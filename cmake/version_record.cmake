# The saver's name, version and maker as its version record in the resource
# script gives them, as SORVANE_RECORD_ProductName, _ProductVersion and
# _CompanyName, for what states them elsewhere (the installer, --version).
# A change to the script configures the build again.
set(SORVANE_RESOURCE_SCRIPT_SOURCE ${PROJECT_SOURCE_DIR}/resources/sorvane.rc)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SORVANE_RESOURCE_SCRIPT_SOURCE})
file(STRINGS ${SORVANE_RESOURCE_SCRIPT_SOURCE} version_values
  REGEX "VALUE \"(ProductName|ProductVersion|CompanyName)\"")
foreach(line IN LISTS version_values)
  string(REGEX MATCH "VALUE \"([A-Za-z]+)\", \"([^\"]*)\"" matched "${line}")
  set(SORVANE_RECORD_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
