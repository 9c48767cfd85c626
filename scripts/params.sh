# shellcheck shell=bash
# Sourced: the plug-in's parameters by name, for the scripts that hand hosts
# their indices. Written out here rather than read from the DLL, so that a DLL
# that numbers them wrongly fails the checks instead of steering them.
fw_param_names=(leap polarize implode)

# fw_param_index NAME: prints the host's index of parameter NAME.
fw_param_index() {
  local i
  for i in "${!fw_param_names[@]}"; do
    if [ "${fw_param_names[$i]}" = "$1" ]; then
      echo "$i"
      return 0
    fi
  done
  echo "unknown parameter: $1 (known: ${fw_param_names[*]})" >&2
  return 1
}
