"""The walk over the source tree that the checks share."""
import os


def source_files(root, suffixes):
    """Yields the path, relative to root, of every file under root whose name
    ends in one of suffixes, in sorted order. Hidden top folders and build
    directories inside the tree are passed over."""
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            # A build directory inside the tree holds generated files only.
            if os.path.exists(os.path.join(dirpath, "CMakeCache.txt")):
                dirnames.clear()
                continue
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(dirpath, name), root)
