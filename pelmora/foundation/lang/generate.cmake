# Turns the English text table into the compiled-in copy (a C++ raw string)
# and into the language library PLMRES0809 of the build's Lng folder.
# -DIN=english.tsv -DINC=<.inc to write> -DLIB=<library file to write>
file(READ ${IN} table)
file(WRITE ${INC}.tmp "R\"plmtexts(${table})plmtexts\"\n")
file(COPY_FILE ${INC}.tmp ${INC} ONLY_IF_DIFFERENT)
file(REMOVE ${INC}.tmp)
file(COPY_FILE ${IN} ${LIB} ONLY_IF_DIFFERENT)
