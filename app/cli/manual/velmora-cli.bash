# Bash completion for velmora-cli. The options of a command are read from its own
# --help, so they are always the ones the installed program takes.
_velmora_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local program=${COMP_WORDS[0]}
  local commands="register plugins info convert thumbnail sheet render batch styles masks dates"
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  local command=${COMP_WORDS[1]} values=""
  case $prev in
    --bind) values="both width height" ;;
    --effect) values="original soft-border bevel shadow bevel-shadow" ;;
    --styles-kind) values="styles masks" ;;
    --resampler) values="area lanczos3" ;;
    --png-colors | --bmp-bits) values="8 24 32" ;;
    --fit) values="1 2 3" ;;
    --mask-turn) values="0 1 2 3" ;;
    --date-source) values="file now" ;;
    --grid) values="2x2 3x3 4x4 5x5 4x6" ;;
    --format) values="jpg png gif bmp tga webp avif" ;;
    --avif-speed) values="0 1 2 3 4 5 6 7 8 9" ;;
    --background) values="none" ;;
    --if-exists) values="skip overwrite rename" ;;
    --case) values="lower upper" ;;
    --progress) values="bar json none" ;;
    --list) values="html,csv,json html csv json none" ;;
    --logo-anchor | --text-anchor)
      values="Center Left-Top Right-Top Left-Bottom Right-Bottom Bottom-Center Top-Center" ;;
    --size | --crop | --smart-crop-rect | --sharpen-strength | --turn | --style | --mask | \
      --frame | --quality | --gif-colors | --width | \
      --icon-entry | --logo-offset | --logo-opacity | --logo-icon | --text | --font | \
      --text-color | --text-opacity | --text-offset | --box-color | --box-opacity | --margins)
      return ;;
  esac
  if [ -n "$values" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$("$program" "$command" --help 2>/dev/null |
      sed -nE 's/^ +(-[a-zA-Z], )?(--[a-z0-9-]+).*/\1 \2/p' | tr -d ',')
    mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  if [ "$command" = register ] || [[ $prev == --merge || ($command == batch && ($prev == -o || $prev == --output)) ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _velmora_cli velmora-cli
