# Install rules: see issue work in progress.
