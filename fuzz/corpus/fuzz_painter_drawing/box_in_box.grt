object (TGrfRootComp)
    object (TGrfBox)
        Name = "Out"
        W = 40
        H = 20
        object (TGrfBox)
            Name = "In"
            W = 40
            H = 20
        end
    end
end
