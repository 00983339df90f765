# What an install holds beside the binary, the catalogs and the manual pages
# (the shell completions, the licence) and the packages made of it.

# Each shell looks in its own place, relative to the prefix. The zsh
# completion goes where the zsh of that prefix reads: Debian's zsh reads
# /usr/local/share/zsh/site-functions and, for its packages,
# /usr/share/zsh/vendor-completions; zsh's own default and other systems read
# site-functions. Empty, the directory follows the prefix at every
# configure; an absolute directory is taken as it is, as GNUInstallDirs
# takes its own, and one under the prefix counts as relative to it.
set(VORL_ZSH_COMPLETION_DIR "" CACHE STRING
  "Directory of the zsh completion, relative to the prefix or absolute (empty: by the prefix)")
if(VORL_ZSH_COMPLETION_DIR STREQUAL "")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(VORL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  else()
    set(VORL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  endif()
elseif(IS_ABSOLUTE "${VORL_ZSH_COMPLETION_DIR}")
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${VORL_ZSH_COMPLETION_DIR}" NORMALIZE zsh_dir_in_prefix)
  if(zsh_dir_in_prefix)
    file(RELATIVE_PATH VORL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_PREFIX} ${VORL_ZSH_COMPLETION_DIR})
  endif()
endif()
set(VORL_DEBIAN_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/vorl.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vorl)
install(FILES completion/_vorl DESTINATION ${VORL_ZSH_COMPLETION_DIR})
install(FILES completion/vorl.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian's own files go only into the .deb, through the install component
# "debian", which a plain install leaves out: the copyright in Debian's
# machine-readable format in place of LICENSE, the package's history
# compressed without a time stamp, lintian's overrides and the zsh
# completion where Debian's zsh reads it.
set(VORL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VORL_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${VORL_DOC_BUILD_DIR}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${VORL_PACKAGING_DIR}/changelog ${VORL_DOC_BUILD_DIR}/changelog.Debian
  COMMAND ${VORL_GZIP} -9nf ${VORL_DOC_BUILD_DIR}/changelog.Debian
  DEPENDS ${VORL_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(vorl_changelog ALL DEPENDS ${VORL_DOC_BUILD_DIR}/changelog.Debian.gz)
install(FILES ${VORL_PACKAGING_DIR}/copyright ${VORL_DOC_BUILD_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${VORL_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vorl
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES completion/_vorl DESTINATION ${VORL_DEBIAN_ZSH_COMPLETION_DIR}
  COMPONENT debian EXCLUDE_FROM_ALL)

# The newest entry of the changelog names the version that the packages
# carry: it must be this one.
set(VORL_PACKAGE_RELEASE 1)
file(STRINGS ${VORL_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vorl \\(${PROJECT_VERSION}-${VORL_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${changelog_head}\", "
    "not with version ${PROJECT_VERSION}-${VORL_PACKAGE_RELEASE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORL_PACKAGING_DIR}/changelog)

# cpack in the build tree makes vorl_<version>-1_<arch>.deb and, where
# rpmbuild is installed, vorl-<version>-1.<arch>.rpm, from the same install.
# This is the one place that chooses the generators: the package preset
# names none, so that it makes what the configure announces.
set(VORL_MAINTAINER "${VORL_AUTHOR} <${VORL_BUG_ADDRESS}>"
  CACHE STRING "Maintainer named by the Debian package")
find_program(VORL_RPMBUILD rpmbuild)
find_program(VORL_GIT git)
if(VORL_RPMBUILD)
  set(CPACK_GENERATOR DEB RPM)
else()
  set(CPACK_GENERATOR DEB)
  message(STATUS "The RPM package is not made: no rpmbuild (Debian: rpm)")
endif()
set(CPACK_PACKAGE_NAME vorl)
set(CPACK_PACKAGE_VENDOR "${VORL_PACKAGE_NAME}")
set(CPACK_PACKAGE_CONTACT ${VORL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The languages are those of the catalogs (cmake/i18n.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/wrap_text.cmake)
vorl_wrap_text(CPACK_PACKAGE_DESCRIPTION 72
  "vorl runs a command with its scheduling priority, its vorlness, changed"
  "by an adjustment, or, given no command, prints the current vorlness."
  "It comes with its manual page, completions for bash, zsh and fish, and"
  "messages in ${VORL_LANGUAGE_LIST}.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Where the packages put the catalogs. The packaged vorl looks for them there
# only when the build was configured with the packages' prefix (as the
# presets are); cpack refuses other builds (package_config.cmake.in), and the
# packages test skips, saying why.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LOCALEDIR}")
  set(VORL_PACKAGE_LOCALEDIR ${CMAKE_INSTALL_LOCALEDIR})
else()
  set(VORL_PACKAGE_LOCALEDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LOCALEDIR})
endif()
set(VORL_NOT_PACKAGEABLE "")
if(IS_ABSOLUTE "${VORL_ZSH_COMPLETION_DIR}")
  set(VORL_NOT_PACKAGEABLE "No packages from this build: the zsh completion's directory \
${VORL_ZSH_COMPLETION_DIR} is outside the prefix ${CMAKE_INSTALL_PREFIX}")
  message(STATUS ${VORL_NOT_PACKAGEABLE})
elseif(NOT VORL_LOCALEDIR STREQUAL VORL_PACKAGE_LOCALEDIR)
  set(VORL_NOT_PACKAGEABLE "No packages from this build: its vorl looks for the catalogs in \
${VORL_LOCALEDIR}, the packages put them in ${VORL_PACKAGE_LOCALEDIR} \
(configure with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX})")
  message(STATUS ${VORL_NOT_PACKAGEABLE})
endif()
set(CPACK_STRIP_FILES ON)
# Time stamps, modes and the build host of the packages (see
# package_config.cmake.in).
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_config.cmake.in
  ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_deb_members.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VORL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for the target's architecture: the one the
# toolchain file names, or else the Debian architecture of the compiler's
# target (a distribution's cross build, where debhelper names the cross
# compiler and no toolchain file of ours is read), and the .rpm's is the
# target's processor. dpkg-shlibdeps reads the target's C library only where
# it is installed beside this machine's own (multiarch); elsewhere the
# package names the C library without a version.
if(CMAKE_CROSSCOMPILING)
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    include(${CMAKE_CURRENT_LIST_DIR}/debian_architecture.cmake)
    vorl_debian_architecture(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_C_COMPILER})
  endif()
  if(NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(VORL_PACKAGE_ARCHITECTURE ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(VORL_RPM_ARCHITECTURE ${CPACK_RPM_PACKAGE_ARCHITECTURE})
  if(NOT EXISTS /var/lib/dpkg/info/libc6:${VORL_PACKAGE_ARCHITECTURE}.list)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
  endif()
else()
  set(VORL_RPM_ARCHITECTURE ${CMAKE_HOST_SYSTEM_PROCESSOR})
  find_program(VORL_DPKG dpkg)
  if(VORL_DPKG)
    execute_process(COMMAND ${VORL_DPKG} --print-architecture
      OUTPUT_VARIABLE VORL_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
if(CMAKE_CROSSCOMPILING AND NOT VORL_PACKAGE_ARCHITECTURE AND VORL_NOT_PACKAGEABLE STREQUAL "")
  set(VORL_NOT_PACKAGEABLE "No packages from this build: no Debian architecture is known for its \
target (set CPACK_DEBIAN_PACKAGE_ARCHITECTURE)")
  message(STATUS ${VORL_NOT_PACKAGEABLE})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE ${VORL_PACKAGE_RELEASE})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Applications/System)
set(CPACK_RPM_PACKAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_DEFAULT_USER root)
set(CPACK_RPM_DEFAULT_GROUP root)
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Both packages are made of the same install, the .rpm of the plain one, the
# .deb of the plain one plus the component "debian" (package_config.cmake.in)
# without the files that Debian's take the place of, relative to the prefix
# (removed by the staging script, package_staging.cmake). The RPM owns only
# its own directories, relative to the prefix, the others being the
# filesystem package's, the shells' and bash-completion's.
set(CPACK_VORL_DEBIAN_REPLACED_FILES ${CMAKE_INSTALL_DOCDIR}/LICENSE)
if(NOT VORL_ZSH_COMPLETION_DIR STREQUAL VORL_DEBIAN_ZSH_COMPLETION_DIR)
  list(APPEND CPACK_VORL_DEBIAN_REPLACED_FILES ${VORL_ZSH_COMPLETION_DIR}/_vorl)
endif()
set(CPACK_VORL_RPM_OWN_DIRECTORIES ${CMAKE_INSTALL_DOCDIR})
# Each catalog and translated manual page is marked as its language's, and
# the licence as the licence.
set(CPACK_RPM_USER_FILELIST
  "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/LICENSE")
foreach(lang IN LISTS VORL_LINGUAS)
  list(APPEND CPACK_RPM_USER_FILELIST
    "%lang(${lang}) ${VORL_PACKAGE_LOCALEDIR}/${lang}/LC_MESSAGES/${VORL_TEXT_DOMAIN}.mo")
endforeach()
foreach(lang IN LISTS VORL_MANUAL_LINGUAS)
  list(APPEND CPACK_RPM_USER_FILELIST
    "%lang(${lang}) ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/${lang}/man1/vorl.1.gz")
endforeach()
# The RPM's changelog is the Debian changelog's newest entry.
include(${PROJECT_SOURCE_DIR}/cmake/rpm_changelog.cmake)
vorl_rpm_changelog(${VORL_PACKAGING_DIR}/changelog ${PROJECT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
# CMake's source package would be a copy of the source directory, build
# trees and all; the release tarball is made by tools/release-tarball
# (HACKING.md), so no package_source target is offered: CMake makes one
# only where CPackSourceConfig.cmake is at the top of the build tree.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceConfig.not-offered.cmake)
file(REMOVE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
include(CPack)
