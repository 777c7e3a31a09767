# Lays out the program folder STAGE from the installation image IMAGE (run with cmake -P).
file(MAKE_DIRECTORY ${STAGE}/config ${STAGE}/data ${STAGE}/bkp ${STAGE}/photo)

# Replaced on every build: they belong to the program, not to the surgery.
foreach(name ukr.lng)
    file(COPY_FILE ${IMAGE}/config/${name} ${STAGE}/config/${name} ONLY_IF_DIFFERENT)
endforeach()

# Kept once made: settings, phrases and records entered by the user.
foreach(rel config/sdata.opt config/net.opt config/menus.cfg config/sk.mns config/an.mns config/diag.mns config/lik.mns
        data/data.base)
    if(NOT EXISTS ${STAGE}/${rel})
        file(COPY_FILE ${IMAGE}/${rel} ${STAGE}/${rel})
    endif()
endforeach()

# Report layouts: a newer layout of the program replaces the staged one; a layout the practice
# changed after it was staged is newer and stays.
file(MAKE_DIRECTORY ${STAGE}/config/reports)
file(GLOB layouts RELATIVE ${IMAGE}/config/reports ${IMAGE}/config/reports/*.html)
foreach(name ${layouts})
    if(NOT EXISTS ${STAGE}/config/reports/${name} OR
       ${IMAGE}/config/reports/${name} IS_NEWER_THAN ${STAGE}/config/reports/${name})
        file(COPY_FILE ${IMAGE}/config/reports/${name} ${STAGE}/config/reports/${name})
    endif()
endforeach()
