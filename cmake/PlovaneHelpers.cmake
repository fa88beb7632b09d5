# Every folder of sources is one library made of the files it holds, so a new
# class is picked up without editing the build. A folder of headers only
# becomes an interface library.
function(plovane_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${dir}/*.h")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE ${headers})
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope}
        "${CMAKE_SOURCE_DIR}"
        "${CMAKE_SOURCE_DIR}/Common/Tools/v1.2.0")
    set(PLOVANE_LINK_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# Links a library made by plovane_library, whatever kind it turned out to be.
function(plovane_link name)
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${name} INTERFACE ${ARGN})
    else()
        target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
endfunction()
