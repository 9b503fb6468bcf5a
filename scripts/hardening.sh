# Sourced by scripts/package.sh and scripts/build.sh: sets hardening_cxxflags
# and hardening_ldflags to Debian's flags for packages (dpkg-buildflags),
# as a distribution builds the program: PIE (the compilers' default here),
# RELRO with BIND_NOW, the strong stack protector and fortified calls.
# Debian 12's dpkg leaves out the branch protection that later releases add
# on x86, so it is asked for here. CMake has no CPPFLAGS: they join the
# compiler's. dpkg-buildflags maps the current folder out of debugging paths.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
case $(dpkg-architecture -qDEB_HOST_ARCH 2>/dev/null) in
  amd64 | i386) export DEB_CXXFLAGS_MAINT_APPEND=-fcf-protection ;;
esac
hardening_cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
hardening_ldflags=$(dpkg-buildflags --get LDFLAGS)
