# The program's id on the desktop (menu entry, icon, AppStream data, Wayland app id):
# reverse-DNS from the maker's web host, so www.zandrik.com gives com.zandrik.Velmora.
# Hyphens become underscores, as the desktop entry rules ask of an id's parts.
string(REGEX REPLACE "^www\\." "" VELMORA_MAKER_DOMAIN "${VELMORA_WEB_HOST}")
string(REPLACE "-" "_" _velmora_id_host "${VELMORA_MAKER_DOMAIN}")
string(REPLACE "." ";" _velmora_id_parts "${_velmora_id_host}")
list(REVERSE _velmora_id_parts)
list(JOIN _velmora_id_parts "." _velmora_id_reversed)
set(VELMORA_APP_ID "${_velmora_id_reversed}.Velmora")
