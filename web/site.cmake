# Run by the build (cmake -P) once the game is linked and the icons are drawn: names the build after its
# files and writes the page, its manifest and its service worker into the site with that name, so that a new
# build's worker is a new worker with a cache of its own. Takes SITE (the site's folder), SOURCE (web/) and
# FILES (the names of the site's files the worker keeps besides the page, the manifest and itself).
foreach(input SITE SOURCE FILES)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "site.cmake needs ${input}")
    endif()
endforeach()

configure_file(${SOURCE}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
# The templates of the page and the worker count as files of the build too.
set(digests "")
foreach(file ${SITE}/manifest.webmanifest ${SOURCE}/index.html ${SOURCE}/sw.js)
    file(SHA256 ${file} digest)
    get_filename_component(name ${file} NAME)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
foreach(name ${FILES})
    file(SHA256 ${SITE}/${name} digest)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 QUARVEL_WEB_BUILD)

# Names without spaces, one space apart.
list(JOIN FILES " " QUARVEL_WEB_FILES)
string(PREPEND QUARVEL_WEB_FILES "./ manifest.webmanifest ")
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
