# spdlog 1.10 (Debian headers) header-only (the default without SPDLOG_COMPILED_LIB; defining
# SPDLOG_HEADER_ONLY too would clash with common.h), with fmt 9.1 header-only.
get_filename_component(_p "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET spdlog::spdlog)
  add_library(spdlog::spdlog INTERFACE IMPORTED)
  set_target_properties(spdlog::spdlog PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_p}/include"
    INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
  add_library(fmt::fmt-header-only ALIAS spdlog::spdlog)
endif()
set(spdlog_VERSION 1.10.0)
