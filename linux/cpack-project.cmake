# Read by cpack for each generator. CPack's RPM generator asks `rpm --suggests`
# whether weak dependencies are supported, but only finds rpmbuild itself:
# without RPM_EXECUTABLE the check fails and the Suggests are dropped.
if(CPACK_GENERATOR STREQUAL "RPM" AND NOT RPM_EXECUTABLE)
  find_program(RPM_EXECUTABLE rpm)
endif()
