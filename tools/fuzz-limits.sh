# Sourced by the fuzz runs: the limits a fuzzer runs within.
# The readers of pictures and textures must spend memory as the input holds
# data, not as it claims: an allocation beyond the limits is a finding.
# AddressSanitizer's quarantine of freed memory (256 MB by default) would
# count against the limit: it keeps 64 MB there.
fuzz_limits() {
  fuzz_options=()
  fuzz_asan=
  case $1 in
    fuzz_picture_reading | fuzz_texture_bytes)
      fuzz_options=(-rss_limit_mb=256 -malloc_limit_mb=256)
      fuzz_asan=quarantine_size_mb=64 ;;
  esac
}
