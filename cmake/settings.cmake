# Build settings (filled by the build work).
