cmake_minimum_required(VERSION 3.25)
# One case of CheckedCommitCheckTest.cmake: the check over CASE_DIR.
set(CMAKE_SOURCE_DIR ${CASE_DIR})
include(${CHECK})
inkvane_check_checked_commits(${CASE_DIR})
