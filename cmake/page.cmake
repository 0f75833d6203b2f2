# Page build.
