# Shared by the checks of the grading guide's scripts, sourced with their three arguments
# (SOURCE_TREE TUR_FOLDER WORK_FOLDER): tur on the PATH, and a fresh work folder to run in, removed
# however the check ends. Sets src and work.
src=$1
PATH=$2:$PATH
export PATH
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
trap 'cd / && rm -rf "$work"' EXIT
